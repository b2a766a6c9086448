/*
 * Runs a single line clear as soon as its object starts. Start lists the car as moving and as a
 * running effect, copies its cell and direction, and hands over to MoveCar, which scans the line
 * in one go, starts the delayed clearing routines and begins the tween. The tween's end runs
 * OnDriveEnd, which frees the start cell, restarts the movement check and gives the object back.
 * holding_ ties both listings to the object's life, so OnDestroy undoes them once, even in
 * mid-drive.
 */
#include "puzzle/car/PoliceScript.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/car/CarDestruction.h"
#include "puzzle/car/Movement.h"
#include "puzzle/car/SpecialCarFunctions.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/Tiles.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/time/Tweens.h"

#include <algorithm>
#include <cmath>

namespace {
const std::string kPolice = "Police";
}

void PoliceScript::Awake() {
  if (!carControllerScript.IsValid()) carControllerScript = engine::MakeHandle(GetComponent<CarController>());
  if (!animator.IsValid()) animator = engine::MakeHandle(GetComponent<engine::Animator>());
}

void PoliceScript::Start() {
  CarController* car = carControllerScript.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return;
  // Both listings are in place before the state changes, so whatever transitionState does on entry
  // already finds this car listed.
  level->movingCars.push_back(gameObject().GetInstanceID());
  level->OnEffectStart(kPolice);
  holding_ = true;
  level->GoToState(&level->transitionState, nullptr);
  // Animation and MoveCar read these copies, not the controller, so they are filled first.
  currentPositionInArray = car->currentPositionInArray;
  currentDirection = car->currentDirection;
  Animation();
  MoveCar();
}

void PoliceScript::OnDestroy() {
  // Covers a car whose Start returned early, which has nothing to undo.
  if (!holding_) return;
  holding_ = false;
  if (LevelStateManager* level = LevelStateManager::Instance()) {
    std::erase(level->movingCars, gameObject().GetInstanceID());
    level->OnEffectEnd(kPolice);
  }
}

void PoliceScript::Animation() {
  engine::Animator* a = animator.Get();
  if (a == nullptr || a->controller() == nullptr) return;
  switch (currentDirection) {
    case MovementCheckState::Direction::Down: a->Play("Down"); break;
    case MovementCheckState::Direction::Left: a->Play("Left"); break;
    case MovementCheckState::Direction::Top: a->Play("Up"); break;
    case MovementCheckState::Direction::Right: a->Play("Right"); break;
    default: break;
  }
}

void PoliceScript::MoveCar() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  const BoardState& board = level->board;
  EventBroker::CallPlaySound("Line-Clear");

  const engine::Vec2Int step = GridFunctions::DirectionStep(currentDirection);
  // Stays the own cell, for a drive of no length, unless the scan meets a missing cell.
  engine::Vec2Int target = currentPositionInArray;
  // A board has at most 30 lines: the scan always meets a missing cell within that many steps.
  const int limit = std::max(board.numberOfColumns(), board.numberOfRows()) + 1;
  for (int walked = 0; walked <= limit; ++walked) {
    const engine::Vec2Int cell(currentPositionInArray.x + step.x * walked, currentPositionInArray.y + step.y * walked);
    // Counted before the cell is looked at, so the own cell is 1 and the missing cell counts too:
    // a line of three tiles ends at 4.
    ++destroyCount;
    engine::Handle<Tiles> tile;
    if (!GridFunctions::TryGetTile(board, cell, tile)) {
      target = cell;
      // lastTile still holds the tile before the missing cell, so the mask switched on is at the
      // edge the car leaves by.
      if (engine::Object* mask = EdgeMaskOfLastTile().Get()) {
        mask->SetActive(true);
        activatedMask_ = mask->handle();
      }
      break;
    }
    lastTile = tile;
    engine::Handle<CarController> car;
    ObstacleHandle obstacle;
    if (GridFunctions::TryGetCar(board, cell, car)) {
      // A car without colour is passed over, which also keeps this car from destroying itself in
      // its own cell.
      if (car->Color.colorEnum != Ulvren::CarColor::None) StartRoutine([&] { return DestroyCar(car); });
    } else if (GridFunctions::TryGetObstacle(board, cell, obstacle) && SpecialCarFunctions::IsCone(obstacle)) {
      StartRoutine([&] { return DestroyObstacle(obstacle.component()->gameObject().handle()); });
    }
    engine::Handle<BaseFlatObject> snow;
    // Tested apart from the car and the cone, so one cell can start two routines.
    if (SpecialCarFunctions::TryGetSnow(board, cell, snow)) StartRoutine([&] { return DestroySnow(snow->gameObject().GetInstanceID()); });
  }

  const engine::Vec3 size = Movement::CellSize();
  const engine::Vec3 end = GridFunctions::CellToWorld(target, {size.x, size.y});
  const float dx = static_cast<float>(target.x - currentPositionInArray.x);
  const float dy = static_cast<float>(target.y - currentPositionInArray.y);
  // The line is straight, so the root is the whole number of cells: a target 5 cells off takes 5 ×
  // 0.08 = 0.4 seconds at the default speed.
  const float cells = std::trunc(std::sqrt(dx * dx + dy * dy));
  engine::Tweens::Move(gameObject(), engine::Vec3(end.x, end.y, transform().position().z), cells * speed)
      .OnComplete([handle = engine::MakeHandle(this)] {
        if (PoliceScript* police = handle.Get()) police->OnDriveEnd();
      });
}

void PoliceScript::OnDriveEnd() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (CarController* car = carControllerScript.Get()) car->OnCarFristMove();
  if (level == nullptr) return;
  const int id = gameObject().GetInstanceID();
  std::erase(level->movingCars, id);
  DeactivateLastTileMask();
  // The cell is freed only if it still lists this car; another car put there meanwhile stays.
  if (GridData* start = GridFunctions::GetCell(level->board, currentPositionInArray))
    if (start->car.Get() == carControllerScript.Get()) start->car.Reset();
  level->MovementCheckState.currentDirection = MovementCheckState::Direction::Down;
  level->GoToState(&level->MovementCheckState, nullptr);
  // The release takes "Police" off the effects (OnDestroy); the id is already gone.
  if (!engine().assets().ReleaseInstance(&gameObject())) engine().Destroy(&gameObject());
}

engine::ObjectHandle PoliceScript::EdgeMaskOfLastTile() const {
  const Tiles* tile = lastTile.Get();
  if (tile == nullptr) return {};
  switch (currentDirection) {
    case MovementCheckState::Direction::Down: return tile->bottomMask;
    case MovementCheckState::Direction::Left: return tile->leftMask;
    case MovementCheckState::Direction::Top: return tile->topMask;
    case MovementCheckState::Direction::Right: return tile->rightMask;
    default: return {};
  }
}

void PoliceScript::DeactivateLastTileMask() {
  if (engine::Object* mask = activatedMask_.Get()) mask->SetActive(false);
  activatedMask_ = {};
}

engine::Routine PoliceScript::DestroyCar(engine::Handle<CarController> car) {
  // The count is read when the body runs, before the wait: at 3 the wait is 0.06 × 3 = 0.18
  // seconds. The handle is looked up only afterwards, because the car may have gone by then.
  co_await engine::WaitForSeconds(destroySpeed * static_cast<float>(destroyCount));
  if (CarController* c = car.Get())
    if (CarDestruction* destruction = c->gameObject().GetComponent<CarDestruction>()) destruction->DestroyCar(0);
}

engine::Routine PoliceScript::DestroyObstacle(engine::ObjectHandle obstacle) {
  co_await engine::WaitForSeconds(destroySpeed * static_cast<float>(destroyCount));
  if (engine::Object* o = obstacle.Get()) engine().Destroy(o);
}

// Works with the id alone, so the snow object need not outlive the wait.
engine::Routine PoliceScript::DestroySnow(int snowInstanceID) {
  co_await engine::WaitForSeconds(destroySpeed * static_cast<float>(destroyCount));
  EventBroker::CallOnDestroySnow(snowInstanceID);
}
