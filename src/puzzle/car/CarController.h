#pragma once
// A car on the board: coloured cars, objective cars, cars that enter after a tap and the special
// cars.
//
// A new car takes the next OnSetCarDefaultValuesOnLoad without looking at the id, writes itself
// into its cell, faces its direction and stops listening. The sweep then hands it its movement
// details (SetMovementDetails), from which it either joins the next move of its direction or
// stays. Its companions on the same object (Movement, CarDestruction, the special-car
// behaviours, the siren) talk to it through the four callback lists below rather than through the
// bus. A car destroyed while it moves takes its object's id out of LevelStateManager::movingCars.

#include "puzzle/level/GridGameObjects.h"

#include "puzzle/states/LevelStateManager.h"
#include "puzzle/states/MovementCheckState.h"

#include "foundation/data/ColorGradient.h"
#include "foundation/data/LevelData.h"
#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/time/Routine.h"
#include "engine/core/Signal.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>
#include <vector>

class CarDestruction;
class ObjectFallDownAnimation;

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

  // ---- read on every cell by the movement sweep and the colour-run scan, which visit every car of
  // the board several times a turn: kept together at the front, beside the component's own
  // destroyed mark, so that each visit reads one or two cache lines instead of four.
  BoardDirection currentDirection = BoardDirection::Down;
  GridGameObjects::CarState carState = GridGameObjects::CarState::None;
  // Length of the same-colour stretch the car was in at the last scan of its row and its column.
  int horizontalListCount = 0;
  int verticalListCount = 0;
  colorData Color;  // Color.colorEnum, its first field but one, is the colour the scan matches

  // ---- companions' callback lists
  engine::Signal<> OnDirectionChange;        // after every direction update
  engine::Signal<> OnCarFristMove;           // the car came to rest or left the board
  engine::Signal<> OnSpecialMove;            // the car came to rest where a special car may act
  engine::Signal<> OnRegisterCarASMovables;  // the car was given a real move

  bool isObjective = false;
  Ulvren::LevelData::Objective objectiveType = Ulvren::LevelData::Objective::None;
  // Frustration ticks since the last colour run anywhere on the board; stopTime is the one read.
  int lifeTime = 0;
  int stopTime = 0;
  // Unit step of the direction in world space (y up).
  engine::Vec3 movingAxis;
  LevelStateManager::FrustratedCarsDetails frustratedCarsDetails;
  bool carInIsPlaying = false;  // from an entering car's defaults to its first stop
  // The body: the object's own sprite renderer unless set.
  engine::Handle<engine::SpriteRenderer> carSpriteRenderer;
  // Tarp templates (asset keys), by the tarp colour index of the level record.
  std::vector<std::string> tarpTemplates;
  engine::ObjectHandle tarp;
  engine::Handle<engine::SpriteRenderer> tarpSpriteRenderer;
  engine::ObjectHandle sleeping;  // the sleep mark, a child shown while the car sleeps
  engine::Handle<CarDestruction> carDestructionScript;
  bool isCurrentlyMoving = false;
  bool playCarBreathing = true;
  // The lock: its picture, its object (a child, hidden until the car is locked) and its animator
  // (triggers "Enter" and "Exit", integer "lockNum").
  engine::Handle<engine::SpriteRenderer> carLockSpriteRenderer;
  engine::ObjectHandle carLock;
  engine::Handle<engine::Animator> carLockAnimator;
  int numberOfLocks = 0;
  // Body pictures driving down, left (mirrored for right) and up.
  engine::SpriteRef topToBottomSprite, rightToLeftSprite, bottomToTopSprite;
  bool enableFrustrationReaction = true;
  bool enableHappyReaction = true;
  engine::Handle<engine::ParticleSystem> smokeParticle;  // exhaust, half a cell behind the car
  engine::Vec2Int currentPositionInArray;
  std::string DefaultLayer, TutorialLayer, lockDefaultLayer, lockTutorialLayer;
  bool wasSetToTutorial = false;
  engine::Handle<ObjectFallDownAnimation> fallDownAnimation;  // the drop-in at level start

  // What the last sweep of the car's direction told it.
  const MovementCheckState::MovementDetails& movementDetails() const { return movementDetails_; }
  // Stores the details and decides: a real move raises OnRegisterCarASMovables; otherwise the car
  // stays (OnCarFristMove, and unless the type is none its lines are marked for matching and
  // OnSpecialMove is raised).
  void SetMovementDetails(const MovementCheckState::MovementDetails& details);

  void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int possitionInTheArray,
                              int spriteOrder, bool canMove, GridGameObjects::CarState carState, int numberOfLocks,
                              Ulvren::CarColor onCarObstacleColor);
  // Picture, mirroring, moving axis and smoke of currentDirection, then OnDirectionChange.
  void SetCarDirection();
  void CallOnSpecialMove() { OnSpecialMove(); }
  void CallOnDirectionChange() { OnDirectionChange(); }
  void CallOnFirstMove() { OnCarFristMove(); }

  void SetUpTarp(int obstacleColor);
  void StartSleeping();
  void SetUpCarLock();
  void OnCarFirstMoveEnd();

  void IncreaseLifeTime();
  void ResetLifeTime();
  void addFrustratedCars();
  void PlayCarBreathingAnimation();
  engine::Routine CarBreathingAnimation();

  void SetLayerToTutorial();
  void SetLayerToNormal();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  MovementCheckState::MovementDetails movementDetails_;
  int firstMoveEnd_ = 0;  // OnCarFirstMoveEnd's connection in OnCarFristMove, 0 when not connected
};
