#pragma once
// The roller: a board obstacle that rolls one cell along its direction once per player turn and
// crushes whatever car stands in the cell it rolls into. When the next cell has no tile or holds
// an obstacle it turns round instead and waits for the next turn. Cars stop in front of it like
// in front of any obstacle. It leaves a trail mark on each cell it leaves and stays for the whole
// level.

#include "puzzle/obstacles/IObstacle.h"
#include "puzzle/states/MovementCheckState.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>

class RollerCar : public engine::Component, public IObstacle {
 public:
  engine::Handle<engine::SpriteRenderer> spriteRenderer;  // the body: the object's own renderer unless set
  std::string rollerTrail;                                // template of the trail mark; "" for none
  engine::SpriteRef downSprite, sideSprite, upSprite;     // rolling down, sideways (mirrored for right), up
  float speed = 0.3f;                                     // seconds of one roll
  MovementCheckState::Direction currentDirection = MovementCheckState::Direction::Down;
  engine::Vec2Int movingAxis{0, 1};  // board step of the direction, rows growing downward
  std::string DefaultLayer, TutorialLayer;
  engine::Vec2Int positionInArray;

  void SetLayerToTutorial() override;
  void SetLayerToNormal() override;
  virtual void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                                      int spriteOrder);

  void SetDirection(MovementCheckState::Direction direction);
  void SetDirection(engine::Vec2Int directionalAxis);
  // The turn's roll.
  void Movement();
  void InstantiateRollerTrail();
  void SetLayer();

  bool isRolling() const { return rolling_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnRollEnd();
  void Show(const engine::SpriteRef& sprite, bool mirrored);
  bool rolling_ = false;  // "RollerCar" and the id are listed
};
