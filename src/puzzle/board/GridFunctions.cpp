/*
 * Answers what stands in a cell, marks lines for the scans, and converts between cells, world
 * points and sorting orders. The look-ups share one path: GetCell finds the record or null, then
 * the slot's handle is checked and copied out. Nothing is cached here; all state is in the
 * BoardState passed in, and only the two Mark functions change it.
 */
#include "puzzle/board/GridFunctions.h"

#include "puzzle/car/CarController.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/cells/BaseFunctionalGrid.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/tiles/StartPoint.h"
#include "puzzle/tiles/Tiles.h"

#include <cmath>

namespace {

// Answers a slot look-up: the object when it is still there, else an empty handle.
template <class T>
bool Answer(const engine::Handle<T>& slot, engine::Handle<T>& out) {
  // The result is written on failure too, so a handle the caller used for an earlier look-up
  // cannot survive as a stale answer.
  out = slot.IsValid() ? slot : engine::Handle<T>();
  return out.IsValid();
}

}  // namespace

bool GridFunctions::TryGetCar(const BoardState& board, engine::Vec2Int cell, engine::Handle<CarController>& car) {
  GridData* data = GetCell(board, cell);
  // A missing record is turned into an empty handle, so off-board cells and empty slots take the
  // same route through Answer.
  return Answer(data ? data->car : engine::Handle<CarController>(), car);
}

bool GridFunctions::TryGetFlatObject(const BoardState& board, engine::Vec2Int cell,
                                     engine::Handle<BaseFlatObject>& flatObject) {
  GridData* data = GetCell(board, cell);
  return Answer(data ? data->flatObject : engine::Handle<BaseFlatObject>(), flatObject);
}

bool GridFunctions::TryGetStartPoint(const BoardState& board, engine::Vec2Int cell,
                                     engine::Handle<StartPoint>& startPoint) {
  GridData* data = GetCell(board, cell);
  return Answer(data ? data->startPoint : engine::Handle<StartPoint>(), startPoint);
}

bool GridFunctions::TryGetFunctionalGrid(const BoardState& board, engine::Vec2Int cell,
                                         engine::Handle<BaseFunctionalGrid>& functionalGrid) {
  GridData* data = GetCell(board, cell);
  return Answer(data ? data->functionalGrid : engine::Handle<BaseFunctionalGrid>(), functionalGrid);
}

bool GridFunctions::TryGetTile(const BoardState& board, engine::Vec2Int cell, engine::Handle<Tiles>& tile) {
  GridData* data = GetCell(board, cell);
  return Answer(data ? data->baseTile : engine::Handle<Tiles>(), tile);
}

bool GridFunctions::TryGetTile(const BoardState& board, engine::Vec2Int cell, engine::ObjectHandle& tileObject) {
  engine::Handle<Tiles> tile;
  // The tile is dereferenced only after the other overload has confirmed that it exists.
  tileObject = TryGetTile(board, cell, tile) ? tile->gameObject().handle() : engine::ObjectHandle();
  return tileObject.IsValid();
}

bool GridFunctions::TryGetObstacle(const BoardState& board, engine::Vec2Int cell, ObstacleHandle& obstacle) {
  GridData* data = GetCell(board, cell);
  // ObstacleHandle is not an engine::Handle, so Answer cannot take it and the same check is
  // written out here.
  obstacle = data && data->obstacle.IsValid() ? data->obstacle : ObstacleHandle();
  return obstacle.IsValid();
}

bool GridFunctions::TryGetDynamicObstacle(const BoardState& board, engine::Vec2Int cell,
                                          engine::Handle<DynamicObstacle>& dynamicObstacle) {
  ObstacleHandle obstacle;
  // As gives an empty handle for an obstacle of another kind, so true means both present and
  // dynamic.
  dynamicObstacle = TryGetObstacle(board, cell, obstacle) ? obstacle.As<DynamicObstacle>()
                                                          : engine::Handle<DynamicObstacle>();
  return dynamicObstacle.IsValid();
}

void GridFunctions::MarkAsMovable(BoardState& board, engine::Vec2Int cell) {
  // Column and row go into separate masks, so the exact cell is not kept. Cell (3, 5) sets bit 3
  // of the X mask and bit 5 of the Y mask; bits already set stay set.
  board.movableXs |= LineBit(cell.x);
  board.movableYs |= LineBit(cell.y);
}

void GridFunctions::MarkAsMatching(BoardState& board, engine::Vec2Int cell) {
  board.matchingXs |= LineBit(cell.x);
  board.matchingYs |= LineBit(cell.y);
}

bool GridFunctions::CheckIfIsMovable(const BoardState& board, engine::Vec2Int cell) {
  // This can be true for a cell nobody marked: after marking (1, 2) and (3, 4), cell (1, 4) passes
  // as well.
  return (board.movableXs & LineBit(cell.x)) != 0 && (board.movableYs & LineBit(cell.y)) != 0;
}

engine::Vec2Int GridFunctions::DirectionStep(BoardDirection direction) {
  switch (direction) {
    case BoardDirection::Down: return {0, 1};
    case BoardDirection::Left: return {-1, 0};
    case BoardDirection::Top: return {0, -1};
    case BoardDirection::Right: return {1, 0};
    // Adding this step to a cell leaves it where it is, so a loop that walks by steps must not
    // wait for the cell to change.
    default: return {0, 0};
  }
}

engine::Vec3 GridFunctions::CellToWorld(engine::Vec2Int cell, engine::Vec2 cellSize) {
  // Rows count downward while world y grows upward, hence the minus. With cells of 2 × 2, cell (3,
  // 1) is at (6, −2).
  return {cellSize.x * static_cast<float>(cell.x), -cellSize.y * static_cast<float>(cell.y), 0.0f};
}

engine::Vec2Int GridFunctions::WorldToCell(engine::Vec3 world, engine::Vec2 cellSize) {
  // std::nearbyint rounds halves to even under the default rounding mode.
  const int column = static_cast<int>(std::nearbyint(world.x / cellSize.x));
  // The sign is turned after rounding, the inverse of CellToWorld. With 1 × 1 cells, y = −2.5
  // rounds to −2 and gives row 2, while y = −3.5 gives row 4.
  const int row = -static_cast<int>(std::nearbyint(world.y / cellSize.y));
  return {column, row};
}

int GridFunctions::ObjectSortingOrder(engine::Vec2Int cell, int numberOfColumns) {
  // Orders run along a row and continue in the next, so they are unique on the board. With 5
  // columns, (4, 0) gets 4 and (0, 1) gets 5.
  return cell.x + numberOfColumns * cell.y;
}

int GridFunctions::TileSortingOrder(engine::Vec2Int cell, int numberOfColumns, int numberOfRows) {
  // This runs opposite to the object order. On 5 columns and 4 rows, (0, 0) gets 5·4 − 0 − 1 = 19
  // and (4, 3) gets 5·1 − 4 − 1 = 0.
  return numberOfColumns * (numberOfRows - cell.y) - cell.x - 1;
}

engine::Vec2 GridFunctions::CellSizeOf(const engine::SpriteRenderer* referenceCell) {
  if (referenceCell == nullptr) return {1.0f, 1.0f};
  const engine::Vec3 half = referenceCell->bounds().extents;
  // A picture without area also falls back to (1, 1), because WorldToCell divides by this size.
  if (half.x <= 0 || half.y <= 0) return {1.0f, 1.0f};
  return {2 * half.x, 2 * half.y};
}

bool GridFunctions::TryGetFlatObjectOfKind(const BoardState& board, engine::Vec2Int cell, const std::string& kind,
                                           engine::Handle<BaseFlatObject>& flatObject) {
  engine::Handle<BaseFlatObject> found;
  if (TryGetFlatObject(board, cell, found)) {
    const engine::Object& object = found->gameObject();
    // Either match is enough, so an object whose name differs from the template key is still found
    // by its tag.
    if (object.name() == kind || object.CompareTag(kind)) {
      flatObject = found;
      return true;
    }
  }
  flatObject = {};
  return false;
}
