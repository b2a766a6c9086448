#pragma once
// A car on the board: coloured cars, objective cars, cars that enter after a tap and the special
// cars.
//
// A new car takes the next OnSetCarDefaultValuesOnLoad without looking at the id, writes itself
// into its cell, faces its direction and stops listening. Its lock, sleep and tarp, its movement,
// reactions and breathing come with the car's own behaviour. A car destroyed while it moves takes
// its object's id out of LevelStateManager::movingCars.

#include "puzzle/level/GridGameObjects.h"

#include "puzzle/states/MovementCheckState.h"

#include "foundation/data/ColorGradient.h"
#include "foundation/data/LevelData.h"
#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"

#include <string>

class CarController : public engine::Component {
 public:
  // The car's colour record (content of each car template).
  struct colorData {
    PlayableCarType carType = PlayableCarType::none;  // shown in the next-car panel
    Ulvren::CarColor colorEnum = Ulvren::CarColor::None;  // matching colour; None never matches
    engine::Color color;                                  // tint of score pop-ups and reactions
    Ulvren::ColorGradient gradientColor;                  // the entry trail
    std::string colorMaterial;
  };

  colorData Color;
  bool isObjective = false;
  Ulvren::LevelData::Objective objectiveType = Ulvren::LevelData::Objective::None;
  BoardDirection currentDirection = BoardDirection::Down;
  engine::Vec2Int currentPositionInArray;
  GridGameObjects::CarState carState = GridGameObjects::CarState::None;
  int numberOfLocks = 0;
  bool carInIsPlaying = false;
  engine::Vec3 movingAxis;
  // The body: the object's own sprite renderer unless set.
  engine::Handle<engine::SpriteRenderer> carSpriteRenderer;
  // Body pictures driving down, left (mirrored for right) and up.
  engine::SpriteRef topToBottomSprite, rightToLeftSprite, bottomToTopSprite;

  void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int possitionInTheArray,
                              int spriteOrder, bool canMove, GridGameObjects::CarState carState, int numberOfLocks,
                              Ulvren::CarColor onCarObstacleColor);
  // Length of the same-colour stretch the car was in at the last scan of its column and its row.
  int verticalListCount = 0;
  int horizontalListCount = 0;
  // What the last sweep of the car's direction told it.
  MovementCheckState::MovementDetails movementDetails;
  void SetMovementDetails(const MovementCheckState::MovementDetails& details) { movementDetails = details; }

  // Picture, mirroring and moving axis of currentDirection.
  void SetCarDirection();

 protected:
  void Awake() override;
  void OnDestroy() override;
};
