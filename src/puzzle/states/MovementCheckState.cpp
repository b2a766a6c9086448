/*
 * Works out how far each car can drive in one direction and then has the cars started through an
 * event. The frame update picks the direction, the scan goes over the marked lines, and each line
 * is read once from its exit edge, carrying along the room found so far. Cars get their result
 * during that walk, so no car needs to look ahead for itself. The direction and the moved flag
 * live on between entries, which lets the sweep resume where it left off after a transition.
 */
#include "puzzle/states/MovementCheckState.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/cells/BaseFunctionalGrid.h"
#include "puzzle/tiles/Tiles.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

namespace {

using Direction = MovementCheckState::Direction;
using MovenmentType = MovementCheckState::MovenmentType;
using engine::Vec2Int;

bool IsSweepDirection(Direction d) {
  return d == Direction::Down || d == Direction::Left || d == Direction::Top || d == Direction::Right;
}

// Right closes the cycle and falls into the default.
Direction NextInCycle(Direction d) {
  switch (d) {
    case Direction::Down: return Direction::Left;
    case Direction::Left: return Direction::Top;
    case Direction::Top: return Direction::Right;
    default: return Direction::Down;
  }
}

// One line, from the exit edge inward. `first` is the cell at the edge, `inward` the step away from
// it (the opposite of the driving step `s`), `count` the number of cells.
void ScanLine(BoardState& board, Direction d, Vec2Int first, Vec2Int s, int count) {
  const Vec2Int inward(-s.x, -s.y);
  Vec2Int endPoint(first.x + s.x, first.y + s.y);
  // The room ahead of the next cell read. Take a Down line of 4 rows with an obstacle in row 3,
  // nothing in row 2 and cars facing Down in rows 1 and 0: the obstacle sets (0, 0), row 2 makes
  // it (0, 1), and both cars get (0, 1), so they move as a block.
  Vec2Int delta(0, 0);
  MovenmentType type = MovenmentType::moveToEnd;
  Vec2Int cell = first;
  for (int k = 0; k < count; ++k, cell = Vec2Int(cell.x + inward.x, cell.y + inward.y)) {
    GridData* data = GridFunctions::GetCell(board, cell);
    // A hole further inward replaces an earlier one, so each car is given the first hole on its
    // own way out.
    if (data == nullptr || !data->baseTile.IsValid()) endPoint = cell;  // a hole: cars leave here
    if (data == nullptr) {
      // A cell never laid holds nothing: cars drive across it like any other hole.
      delta = Vec2Int(delta.x + s.x, delta.y + s.y);
      continue;
    }
    // Tested before the car, so a car under an obstacle gets no details and blocks the line like
    // the obstacle itself.
    if (data->obstacle.IsValid()) {
      delta = Vec2Int(0, 0);
      type = MovenmentType::moveTowardsObstacle;
      continue;
    }
    CarController* car = data->car.Get();
    if (car == nullptr) {
      if (data->functionalGrid.IsValid()) {
        // Set, not added: room beyond a functional cell does not count, since a car has to stop on
        // it. Two empty cells behind it then raise the room to 3 steps, which ends exactly on that
        // cell.
        delta = s;
        type = MovenmentType::moveTowardsFunctionalGrid;
      } else {
        delta = Vec2Int(delta.x + s.x, delta.y + s.y);
      }
      continue;
    }
    if (car->currentDirection == d && car->carState == GridGameObjects::CarState::None) {
      const bool stays = delta == Vec2Int(0, 0);
      car->SetMovementDetails({endPoint, delta, type});
      if (stays) {
        // A car that cannot move stays where it is and stops the cars behind it.
        type = MovenmentType::moveTowardsObstacle;
      } else if (data->functionalGrid.IsValid()) {
        // The car standing on the functional cell is leaving, so the next one may come as far as
        // that cell and no further.
        delta = s;
        type = MovenmentType::moveTowardsFunctionalGrid;
      }
      continue;
    }
    delta = Vec2Int(0, 0);
    type = MovenmentType::moveTowardsObstacle;
  }
}

}  // namespace

void MovementCheckState::ScanDirection(BoardState& board, Direction d) {
  // Without this test a bend would reach the default branch below and be swept as Right.
  if (!IsSweepDirection(d)) return;
  const int columns = board.numberOfColumns();
  const int rows = board.numberOfRows();
  const Vec2Int s = GridFunctions::DirectionStep(d);
  switch (d) {
    case Direction::Down:
      GridFunctions::ForEachMarkedLine(board.movableXs, columns,
                                       [&](int i) { ScanLine(board, d, Vec2Int(i, rows - 1), s, rows); });
      break;
    case Direction::Top:
      GridFunctions::ForEachMarkedLine(board.movableXs, columns,
                                       [&](int i) { ScanLine(board, d, Vec2Int(i, 0), s, rows); });
      break;
    case Direction::Left:
      GridFunctions::ForEachMarkedLine(board.movableYs, rows,
                                       [&](int i) { ScanLine(board, d, Vec2Int(0, i), s, columns); });
      break;
    default:
      GridFunctions::ForEachMarkedLine(board.movableYs, rows,
                                       [&](int i) { ScanLine(board, d, Vec2Int(columns - 1, i), s, columns); });
      break;
  }
}

void MovementCheckState::CheckDown(LevelStateManager& manager) { ScanDirection(manager.board, Direction::Down); }
void MovementCheckState::CheckLeft(LevelStateManager& manager) { ScanDirection(manager.board, Direction::Left); }
void MovementCheckState::CheckTop(LevelStateManager& manager) { ScanDirection(manager.board, Direction::Top); }
void MovementCheckState::CheckRight(LevelStateManager& manager) { ScanDirection(manager.board, Direction::Right); }

void MovementCheckState::StateEnter(LevelStateManager&) {}

void MovementCheckState::StateUpdate(LevelStateManager& manager) {
  // Has to come before the scan, which writes details only for cars facing this direction on
  // marked lines.
  EventBroker::CallOnResetMovementResauls();
  const Direction d = currentDirection;
  if (!IsSweepDirection(d)) return;
  ScanDirection(manager.board, d);
  if (EventBroker::CallMoveCars(d)) {
    wentToTransition = true;
    manager.GoToState(&manager.transitionState, nullptr);
  } else if (d == Direction::Right) {
    // Suppose only Down moved a car. At Right the flag is still set, so it is just cleared and
    // another cycle runs; if that one moves nothing, Right finds the flag clear and goes to
    // matching. A move by Right itself never gets here, so it also earns a further cycle.
    if (wentToTransition)
      wentToTransition = false;
    else
      manager.GoToState(&manager.processState, nullptr);
  }
  // Runs after a switch as well, so the sweep comes back with the following direction, and after
  // matching it starts again at Down.
  currentDirection = NextInCycle(d);
}

void MovementCheckState::StateExit(LevelStateManager&) {}
