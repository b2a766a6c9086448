/*
 * Keeps an obstacle that moves by itself in step with the board. The load event places it, and
 * each OnRollerCarMove runs Movement, which either turns the roller round or rolls it one cell.
 * The board changes at the start of a roll and the tween only brings the object after it, until
 * OnRollEnd lets the turn loop go on. rolling_ stands for the effect and the moving id together:
 * it blocks a second roll, and whichever of OnRollEnd and OnDestroy comes first clears it.
 */
#include "puzzle/car/RollerCar.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/car/CarController.h"
#include "puzzle/car/CarDestruction.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/time/Tweens.h"

#include <algorithm>

namespace {
const std::string kRollerCar = "RollerCar";
using Direction = MovementCheckState::Direction;
}  // namespace

void RollerCar::Awake() {
  if (!spriteRenderer.IsValid()) spriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  EventBroker::OnRollerCarMove.Subscribe(this, &RollerCar::Movement);
  EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &RollerCar::SetDefaultValuesOnLoad);
}

void RollerCar::OnDestroy() {
  EventBroker::OnRollerCarMove.Unsubscribe(this, &RollerCar::Movement);
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &RollerCar::SetDefaultValuesOnLoad);
  // A roller that goes mid-roll must not keep the turn loop waiting for it.
  if (rolling_) {
    rolling_ = false;
    if (LevelStateManager* level = LevelStateManager::Instance()) {
      level->OnEffectEnd(kRollerCar);
      std::erase(level->movingCars, gameObject().GetInstanceID());
    }
  }
}

// The instance id is ignored: the first load event after Awake is taken, and unsubscribing at the
// end keeps later ones from placing this roller again.
void RollerCar::SetDefaultValuesOnLoad(int, BoardDirection direction, engine::Vec2Int position, int spriteOrder) {
  positionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->obstacle = ObstacleHandle(*this);
  else
    engine::Log::Warning("a roller was placed off the board at {},{}", position.x, position.y);
  currentDirection = direction;
  SetDirection(direction);
  if (engine::SpriteRenderer* body = spriteRenderer.Get()) body->SetSortingOrder(spriteOrder);
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &RollerCar::SetDefaultValuesOnLoad);
}

void RollerCar::Show(const engine::SpriteRef& sprite, bool mirrored) {
  engine::SpriteRenderer* body = spriteRenderer.Get();
  if (body == nullptr) return;
  // An unset sprite keeps the picture shown so far; the mirroring is applied all the same.
  if (sprite) body->SetSprite(sprite);
  body->SetFlipX(mirrored);
}

// Sets the picture and the axis but leaves currentDirection to the caller; the axis overload does
// the reverse. Each caller therefore stores the value it passes in.
void RollerCar::SetDirection(Direction direction) {
  switch (direction) {
    case Direction::Down: Show(downSprite, false); movingAxis = {0, 1}; break;
    case Direction::Left: Show(sideSprite, false); movingAxis = {-1, 0}; break;
    case Direction::Top: Show(upSprite, false); movingAxis = {0, -1}; break;
    case Direction::Right: Show(sideSprite, true); movingAxis = {1, 0}; break;
    default: break;
  }
}

void RollerCar::SetDirection(engine::Vec2Int axis) {
  if (axis == engine::Vec2Int(0, 1)) {
    Show(downSprite, false);
    currentDirection = Direction::Down;
  } else if (axis == engine::Vec2Int(-1, 0)) {
    Show(sideSprite, false);
    currentDirection = Direction::Left;
  } else if (axis == engine::Vec2Int(0, -1)) {
    Show(upSprite, false);
    currentDirection = Direction::Top;
  } else if (axis == engine::Vec2Int(1, 0)) {
    Show(sideSprite, true);
    currentDirection = Direction::Right;
  }
}

void RollerCar::Movement() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || rolling_) return;
  BoardState& board = level->board;
  const engine::Vec2Int next(positionInArray.x + movingAxis.x, positionInArray.y + movingAxis.y);
  engine::ObjectHandle tile;
  ObstacleHandle blocker;
  // Turning round uses up the turn: rolling right from (4, 2) with no tile at (5, 2), the axis
  // becomes (-1, 0) and only the next call tries (3, 2). Nothing has been listed yet, so the turn
  // loop is not held.
  if (!GridFunctions::TryGetTile(board, next, tile) || GridFunctions::TryGetObstacle(board, next, blocker)) {
    movingAxis = {-movingAxis.x, -movingAxis.y};
    SetDirection(movingAxis);
    return;
  }

  // Called before anything moves, as the mark takes the roller's present position and direction.
  InstantiateRollerTrail();
  if (GridData* old = GridFunctions::GetCell(board, positionInArray)) old->obstacle.Reset();
  // Needs the old cell, so it comes before positionInArray changes.
  GridFunctions::MarkAsMovable(board, positionInArray);
  positionInArray = next;
  // TryGetTile has found a tile at this position, so the cell is used without a null test.
  GridFunctions::GetCell(board, next)->obstacle = ObstacleHandle(*this);
  SetLayer();
  level->OnEffectStart(kRollerCar);
  level->movingCars.push_back(gameObject().GetInstanceID());
  rolling_ = true;
  level->GoToState(&level->transitionState, nullptr);

  engine::Handle<CarController> car;
  // A car in the way is destroyed as the roll starts, not on arrival.
  if (GridFunctions::TryGetCar(board, next, car))
    if (CarDestruction* destruction = car->gameObject().GetComponent<CarDestruction>()) destruction->DestroyCar(0);

  const engine::Vec3 end = tile->transform().position();
  engine::Tweens::Move(gameObject(), engine::Vec3(end.x, end.y, transform().position().z), speed)
      .OnComplete([handle = engine::MakeHandle(this)] {
        if (RollerCar* roller = handle.Get()) roller->OnRollEnd();
      });
}

void RollerCar::OnRollEnd() {
  if (!rolling_) return;
  rolling_ = false;
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  level->OnEffectEnd(kRollerCar);
  std::erase(level->movingCars, gameObject().GetInstanceID());
  // A level won at the turn start this roll began in stays finished.
  level->ResumeAfterBoardChange(&level->MovementCheckState, nullptr);
}

void RollerCar::InstantiateRollerTrail() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (rollerTrail.empty() || level == nullptr) return;
  // The angles fit a mark that points right when unrotated: Right keeps 0 and Top turns it by 90.
  float turn = 0;  // degrees about z
  switch (currentDirection) {
    case Direction::Down: turn = 270; break;
    case Direction::Left: turn = 180; break;
    case Direction::Top: turn = 90; break;
    default: break;
  }
  level->Instantiation(rollerTrail, transform().position(), {0, 0, turn});
}

// Numbers the cells row by row from 1: with 9 columns, (4, 2) gives 4 + 18 + 1 = 23 and the cell
// below it 32, so a lower row has the higher order.
void RollerCar::SetLayer() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (engine::SpriteRenderer* body = spriteRenderer.Get(); body != nullptr && level != nullptr)
    body->SetSortingOrder(positionInArray.x + positionInArray.y * level->board.numberOfColumns() + 1);
}

void RollerCar::SetLayerToTutorial() { TutorialLayers::ToTutorial(spriteRenderer.Get(), DefaultLayer, TutorialLayer); }

void RollerCar::SetLayerToNormal() { TutorialLayers::ToNormal(spriteRenderer.Get(), DefaultLayer); }
