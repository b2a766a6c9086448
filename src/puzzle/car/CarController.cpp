#include "puzzle/car/CarController.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/Log.h"

#include <vector>

void CarController::Awake() {
  if (!carSpriteRenderer.IsValid()) carSpriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  EventBroker::OnSetCarDefaultValuesOnLoad.Subscribe(this, &CarController::SetDefaultValuesOnLoad);
}

void CarController::Start() {}

void CarController::OnDestroy() {
  EventBroker::OnSetCarDefaultValuesOnLoad.Unsubscribe(this, &CarController::SetDefaultValuesOnLoad);
  // A car that goes while it drives must not leave the transition waiting for it.
  if (LevelStateManager* level = LevelStateManager::Instance()) {
    std::erase(level->movingCars, gameObject().GetInstanceID());
  }
}

void CarController::SetDefaultValuesOnLoad(int, BoardDirection direction, engine::Vec2Int position, int spriteOrder,
                                           bool canMove, GridGameObjects::CarState state, int locks,
                                           Ulvren::CarColor) {
  currentPositionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->car = engine::MakeHandle(this);
  else
    engine::Log::Warning("a car was placed off the board at {},{}", position.x, position.y);
  currentDirection = direction;
  if (engine::SpriteRenderer* body = carSpriteRenderer.Get()) body->SetSortingOrder(spriteOrder);
  if (canMove) {
    if (level != nullptr) GridFunctions::MarkAsMovable(level->board, position);
    EventBroker::CallPlaySound("CAR-IN");
    carInIsPlaying = true;
  }
  carState = state;
  if ((state & GridGameObjects::CarState::Locked) != GridGameObjects::CarState::None) numberOfLocks = locks;
  SetCarDirection();
  EventBroker::OnSetCarDefaultValuesOnLoad.Unsubscribe(this, &CarController::SetDefaultValuesOnLoad);
}

void CarController::SetMovementDetails(const MovementCheckState::MovementDetails& details) {
  movementDetails_ = details;
  using Type = MovementCheckState::MovenmentType;
  if (details.deltaMovement == engine::Vec2Int(0, 0) || details.movenmentType == Type::none ||
      carState != GridGameObjects::CarState::None) {
    OnCarFristMove();
    if (details.movenmentType == Type::none) return;
    if (LevelStateManager* level = LevelStateManager::Instance())
      GridFunctions::MarkAsMatching(level->board, currentPositionInArray);
    OnSpecialMove();
    return;
  }
  OnRegisterCarASMovables();
}

void CarController::SetCarDirection() {
  engine::SpriteRenderer* body = carSpriteRenderer.Get();
  auto show = [&](engine::Vec3 axis, const engine::SpriteRef& sprite, bool mirrored) {
    movingAxis = axis;
    if (body == nullptr) return;
    if (sprite) body->SetSprite(sprite);
    body->SetFlipX(mirrored);
  };
  switch (currentDirection) {
    case BoardDirection::Down: show({0, -1, 0}, topToBottomSprite, false); break;
    case BoardDirection::Left: show({-1, 0, 0}, rightToLeftSprite, false); break;
    case BoardDirection::Top: show({0, 1, 0}, bottomToTopSprite, false); break;
    case BoardDirection::Right: show({1, 0, 0}, rightToLeftSprite, true); break;
    default: break;
  }
  OnDirectionChange();
}

// ---- still to come with the car's own behaviour
void CarController::SetUpTarp(int) {}
void CarController::StartSleeping() {}
void CarController::SetUpCarLock() {}
void CarController::OnCarFirstMoveEnd() {}
void CarController::IncreaseLifeTime() {}
void CarController::ResetLifeTime() {}
void CarController::addFrustratedCars() {}
void CarController::PlayCarBreathingAnimation() {}
engine::Routine CarController::CarBreathingAnimation() { co_return; }
void CarController::SetLayerToTutorial() {}
void CarController::SetLayerToNormal() {}
