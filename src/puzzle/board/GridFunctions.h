#pragma once
// The board's queries and line marks. The look-ups never fail: a cell off the board (a negative
// index, or one at or beyond the board's size), a cell whose GridData does not exist yet and an
// empty slot or a destroyed object all answer false with an empty result.
//
// Line masks: marking a cell sets bit (column mod 32) of the X mask and bit (row mod 32) of the Y
// mask. Scans visit the marked lines from 0 upward and stop after line 29, the last line a board
// of at most 30 × 30 cells has; bits 30 and 31 are never lines of the board.
//
// Geometry: a cell is W × H world units; before the camera moves, the centre of cell (x, y) lies
// at (W·x, −H·y). Directions step Down (0, +1), Left (−1, 0), Top (0, −1), Right (+1, 0).

#include "puzzle/board/BoardState.h"
#include "puzzle/level/LevelsType.h"

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/rendering/SpriteRenderer.h"

#include <cstdint>
#include <string>

class DynamicObstacle;

class GridFunctions {
 public:
  GridFunctions() = delete;

  // The cell record, or nullptr when the cell is off the board or not made yet. Inline: the scans
  // ask it for every cell they visit.
  static GridData* GetCell(const BoardState& board, engine::Vec2Int cell) {
    if (!IsOnBoard(board, cell)) return nullptr;
    return board.gridData[static_cast<size_t>(cell.x)][static_cast<size_t>(cell.y)].get();
  }
  static bool IsOnBoard(const BoardState& board, engine::Vec2Int cell) {
    return cell.x >= 0 && cell.y >= 0 && cell.x < board.numberOfColumns() &&
           static_cast<size_t>(cell.y) < board.gridData[static_cast<size_t>(cell.x)].size();
  }

  static bool TryGetCar(const BoardState& board, engine::Vec2Int cell, engine::Handle<CarController>& car);
  static bool TryGetFlatObject(const BoardState& board, engine::Vec2Int cell,
                               engine::Handle<BaseFlatObject>& flatObject);
  // The cell's flat object when it is of `kind`: the template key it was made from (its object's
  // name) or its tag, such as PuzzleTemplates::kSnow or kGrass.
  static bool TryGetFlatObjectOfKind(const BoardState& board, engine::Vec2Int cell, const std::string& kind,
                                     engine::Handle<BaseFlatObject>& flatObject);
  static bool TryGetStartPoint(const BoardState& board, engine::Vec2Int cell, engine::Handle<StartPoint>& startPoint);
  static bool TryGetFunctionalGrid(const BoardState& board, engine::Vec2Int cell,
                                   engine::Handle<BaseFunctionalGrid>& functionalGrid);
  // False for a hole.
  static bool TryGetTile(const BoardState& board, engine::Vec2Int cell, engine::Handle<Tiles>& tile);
  // The tile's object, whose transform gives the cell's world position.
  static bool TryGetTile(const BoardState& board, engine::Vec2Int cell, engine::ObjectHandle& tileObject);
  static bool TryGetObstacle(const BoardState& board, engine::Vec2Int cell, ObstacleHandle& obstacle);
  // The cell's obstacle when it is a DynamicObstacle (or derives from one).
  static bool TryGetDynamicObstacle(const BoardState& board, engine::Vec2Int cell,
                                    engine::Handle<DynamicObstacle>& dynamicObstacle);

  static void MarkAsMovable(BoardState& board, engine::Vec2Int cell);
  static void MarkAsMatching(BoardState& board, engine::Vec2Int cell);
  // True when the cell's column and row are both marked movable (by any cells).
  static bool CheckIfIsMovable(const BoardState& board, engine::Vec2Int cell);

  // The bit of a line (a column or row index) in a line mask.
  static uint32_t LineBit(int line) { return uint32_t{1} << (static_cast<uint32_t>(line) & 31u); }
  // Calls visit(line) for each line below `lineCount` (and below the board limit) marked in
  // `mask`, in increasing order.
  template <class Visit>
  static void ForEachMarkedLine(uint32_t mask, int lineCount, Visit&& visit) {
    const int last = lineCount < LevelsType::maxBoardSize ? lineCount : LevelsType::maxBoardSize;
    for (int line = 0; line < last; ++line)
      if (mask & (uint32_t{1} << line)) visit(line);
  }

  // One step in a board direction, in (column, row); (0, 0) for the track bends.
  static engine::Vec2Int DirectionStep(BoardDirection direction);
  // The size of one cell from the board's reference cell picture: twice the half-extents of its
  // drawn bounds; (1, 1) without a picture.
  static engine::Vec2 CellSizeOf(const engine::SpriteRenderer* referenceCell);
  // World position of a cell's centre before the camera moves.
  static engine::Vec3 CellToWorld(engine::Vec2Int cell, engine::Vec2 cellSize);
  // The cell under a world point: nearest whole column and row, halves going to the even one.
  static engine::Vec2Int WorldToCell(engine::Vec3 world, engine::Vec2 cellSize);
  // Sorting order of the objects of a cell: higher rows and further right draw over neighbours.
  static int ObjectSortingOrder(engine::Vec2Int cell, int numberOfColumns);
  // Sorting order of a tile: highest at the top-left cell, 0 at the bottom-right.
  static int TileSortingOrder(engine::Vec2Int cell, int numberOfColumns, int numberOfRows);
};
