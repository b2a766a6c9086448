/*
 * Drives a car from its cell to its next stop or off the board. A real move raises
 * OnRegisterCarASMovables, which subscribes Move to MoveCars; the raise for the car's own
 * direction starts one tween and ends the subscription. The old cell is emptied at the start and
 * the new position is set at the finish, so in between the car is in no cell and only movingCars
 * lists it. An exit ends in CarDestruction, the other moves in ArriveOnBoard, after which
 * SetCarLayer enters the car in its new cell.
 */
#include "puzzle/car/Movement.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/car/CarDestruction.h"
#include "puzzle/cells/BaseFunctionalGrid.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/Tiles.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/time/Tweens.h"

#include <cmath>

namespace {

using Type = MovementCheckState::MovenmentType;

engine::Vec2Int Plus(engine::Vec2Int a, engine::Vec2Int b) { return {a.x + b.x, a.y + b.y}; }

}  // namespace

engine::Vec3 Movement::CellSize() {
  const LevelStateManager* level = LevelStateManager::Instance();
  const engine::Vec2 size = GridFunctions::CellSizeOf(level ? level->baseGrid.Get() : nullptr);
  return {size.x, size.y, 0};
}

void Movement::Awake() {
  if (!carController.IsValid()) carController = engine::MakeHandle(GetComponent<CarController>());
  if (MovementCurve.keys().empty()) MovementCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  if (CarController* car = carController.Get())
    registration_ = car->OnRegisterCarASMovables.Connect([this] { RegisterCarASMovables(); });
}

void Movement::OnDestroy() {
  if (CarController* car = carController.Get()) car->OnRegisterCarASMovables.Disconnect(registration_);
  // Also needed when the car goes before its direction is called, since the bus would keep a
  // subscriber that no longer exists.
  EventBroker::MoveCars.Unsubscribe(this, &Movement::Move);
}

void Movement::RegisterCarASMovables() {
  // Once only, however often the car is told to move before it does.
  EventBroker::MoveCars.Unsubscribe(this, &Movement::Move);
  EventBroker::MoveCars.Subscribe(this, &Movement::Move);
}

void Movement::Move(BoardDirection direction) {
  CarController* car = carController.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) {
    EventBroker::MoveCars.Unsubscribe(this, &Movement::Move);
    return;
  }
  // Not this car's turn: it stays subscribed until its own direction is raised.
  if (direction != car->currentDirection) return;
  std::erase(level->frustratedCars, car->frustratedCarsDetails);
  if (engine::ParticleSystem* smoke = car->smokeParticle.Get()) smoke->Play();
  car->isCurrentlyMoving = true;
  if (!car->carInIsPlaying) EventBroker::CallPlaySoundGroup("CAR-OUT-GROUP");

  const MovementCheckState::MovementDetails details = car->movementDetails();
  engine::Object& self = gameObject();
  switch (details.movenmentType) {
    case Type::moveToEnd: {
      HappyReaction();
      const engine::Vec3 size = CellSize();
      RemoveCarFromCurrenPossition();
      TurnOnLastTileMask();
      level->movingCars.push_back(self.GetInstanceID());
      const engine::Vec2Int from = car->currentPositionInArray;
      const engine::Vec2Int to = details.lastEndPoint;
      const float dx = static_cast<float>(to.x - from.x);
      const float dy = static_cast<float>(to.y - from.y);
      // linearMovementSpeed is the time for one cell, not a speed: from (2,3) to (2,6) gives 3
      // cells and three times that value, so long exits take longer.
      const float cells = std::trunc(std::sqrt(dx * dx + dy * dy));
      // Rows count downwards while world y points up, hence the minus: row 6 with cells 1 high
      // lies at y = -6. The z is kept, so the car stays at its depth.
      const engine::Vec3 end(size.x * static_cast<float>(to.x), -size.y * static_cast<float>(to.y),
                             self.transform().position().z);
      engine::Tweens::Move(self, end, cells * linearMovementSpeed)
          .SetEase(engine::Ease::InSine)
          .OnComplete([this] { OnMoveToEndFinish(); });
      break;
    }
    case Type::moveTowardsFunctionalGrid:
    case Type::moveTowardsObstacle: {
      const engine::Vec2Int target = Plus(car->currentPositionInArray, details.deltaMovement);
      RemoveCarFromCurrenPossition();
      level->movingCars.push_back(self.GetInstanceID());
      // The computed place is the fallback; where the cell has a tile, the car stops on the tile's
      // own position.
      engine::Vec3 end = GridFunctions::CellToWorld(target, CellSize().xy());
      engine::ObjectHandle tile;
      if (GridFunctions::TryGetTile(level->board, target, tile)) end = tile->transform().position();
      end = engine::Vec3(end.x, end.y, self.transform().position().z);
      const bool toCell = details.movenmentType == Type::moveTowardsFunctionalGrid;
      // MovementSpeed is the duration of the whole move, so one cell and four cells take equally
      // long, unlike the exit above.
      engine::Tweens::Move(self, end, MovementSpeed).SetEase(MovementCurve).OnComplete([this, toCell] {
        if (toCell)
          OnMoveTowardsFunctionalGridFinish();
        else
          onMoveTowardsObstacleFinish();
      });
      break;
    }
    default: break;
  }
  EventBroker::MoveCars.Unsubscribe(this, &Movement::Move);
}

void Movement::HappyReaction() {
  CarController* car = carController.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return;
  // Nothing is shown for an entering car or while another reaction is active.
  if (car->carInIsPlaying || !car->enableHappyReaction || !level->activeReactions.empty()) return;
  // Draws from 0 to 14 go on, about 15 in 100.
  if (level->Rng().Range(0, 100) > 14) return;
  EventBroker::CallPlayPositiveGroup("POSITIVE-GROUP");
  engine::Color background = car->Color.color;
  background.a = 0.8f;
  EventBroker::CallOnShowReactionsAtLocation(gameObject().handle(), Ulvren::EmojiType::Happy, background,
                                             Ulvren::EmojiBackgroundType::CircularSpeechBubble);
}

void Movement::RemoveCarFromCurrenPossition() {
  CarController* car = carController.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return;
  if (GridData* cell = GridFunctions::GetCell(level->board, car->currentPositionInArray)) {
    // Another car may already have been entered in this cell, and its entry must survive.
    if (cell->car.Get() == car) cell->car.Reset();
  }
  GridFunctions::MarkAsMovable(level->board, car->currentPositionInArray);
}

void Movement::TurnOnLastTileMask() {
  CarController* car = carController.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return;
  const engine::Vec2Int end = car->movementDetails().lastEndPoint;
  // The cell just before the end point. The axis has y up and the array y down, so x is subtracted
  // and y added: driving down, axis (0,-1), to (2,6) gives (2,5); driving right, axis (1,0), to
  // (6,2) gives (5,2).
  const engine::Vec2Int last(end.x - static_cast<int>(car->movingAxis.x), end.y + static_cast<int>(car->movingAxis.y));
  engine::Handle<Tiles> tile;
  if (!GridFunctions::TryGetTile(level->board, last, tile)) {
    Ulvren::DebuggingFunctions::SendAnalyticsInfo("Last Tile Doesnt Exist");
    return;
  }
  // From here on the body is hidden wherever a mask covers it, so the car vanishes as it crosses
  // the edge.
  if (engine::SpriteRenderer* body = car->carSpriteRenderer.Get())
    body->SetMaskInteraction(engine::SpriteMaskInteraction::VisibleOutsideMask);
  engine::ObjectHandle mask;
  switch (car->currentDirection) {
    case BoardDirection::Down: mask = tile->bottomMask; break;
    case BoardDirection::Left: mask = tile->leftMask; break;
    case BoardDirection::Top: mask = tile->topMask; break;
    case BoardDirection::Right: mask = tile->rightMask; break;
    default: break;
  }
  if (engine::Object* shown = mask.Get()) {
    shown->SetActive(true);
    level->activeMask.push_back(mask);
  }
}

void Movement::SetCarLayer() {
  CarController* car = carController.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return;
  const engine::Vec2Int cell = car->currentPositionInArray;
  // Lower rows are drawn over upper ones, and within a row the right over the left: with 6
  // columns, cell (2,3) gets 2 + 3 * 6 = 20.
  if (engine::SpriteRenderer* body = car->carSpriteRenderer.Get())
    body->SetSortingOrder(cell.x + cell.y * level->board.numberOfColumns());
  if (GridData* data = GridFunctions::GetCell(level->board, cell)) data->car = engine::MakeHandle(car);
}

void Movement::OnMoveToEndFinish() {
  CarController* car = carController.Get();
  if (car == nullptr) return;
  if (engine::ParticleSystem* smoke = car->smokeParticle.Get()) smoke->Stop();
  car->isCurrentlyMoving = false;
  // Raised while the object is still whole; DestroyCarOnExit below releases it.
  car->OnCarFristMove();
  if (LevelStateManager* level = LevelStateManager::Instance())
    std::erase(level->movingCars, gameObject().GetInstanceID());
  if (CarDestruction* removal = car->carDestructionScript.Get()) removal->DestroyCarOnExit();
}

CarController* Movement::ArriveOnBoard(LevelStateManager*& level) {
  CarController* car = carController.Get();
  level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return nullptr;
  if (engine::ParticleSystem* smoke = car->smokeParticle.Get()) smoke->Stop();
  car->isCurrentlyMoving = false;
  std::erase(level->movingCars, gameObject().GetInstanceID());
  // Must precede the reset on the next line, which replaces the delta. A car at (2,3) with delta
  // (0,2) now counts as standing at (2,5).
  car->currentPositionInArray = Plus(car->currentPositionInArray, car->movementDetails().deltaMovement);
  car->SetMovementDetails({});
  return car;
}

void Movement::onMoveTowardsObstacleFinish() {
  LevelStateManager* level = nullptr;
  CarController* car = ArriveOnBoard(level);
  if (car == nullptr) return;
  car->OnCarFristMove();
  GridFunctions::MarkAsMatching(level->board, car->currentPositionInArray);
  car->OnSpecialMove();
  // Comes last, so the callbacks above run before the car is written into its new cell; work they
  // start that needs the entry has to wait, as ClownCar does.
  SetCarLayer();
}

void Movement::OnMoveTowardsFunctionalGridFinish() {
  LevelStateManager* level = nullptr;
  CarController* car = ArriveOnBoard(level);
  if (car == nullptr) return;
  // Marked before the cell is told, while the car and the position it reached are certain to be
  // there.
  GridFunctions::MarkAsMatching(level->board, car->currentPositionInArray);
  engine::Handle<BaseFunctionalGrid> cell;
  if (GridFunctions::TryGetFunctionalGrid(level->board, car->currentPositionInArray, cell))
    EventBroker::CallOnFunctionalGrid(cell->gameObject().GetInstanceID(), gameObject().GetInstanceID(),
                                      engine::MakeHandle(car), {});
  // The cell may have destroyed or turned the car meanwhile.
  if (carController.IsValid()) SetCarLayer();
}
