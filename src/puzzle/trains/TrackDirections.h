#pragma once
// How a piece of sheep road or railway leads a train. A piece's direction value names the side a
// train leaves it toward and, for the bends, the side it comes in from:
//
//   Down, Left, Top, Right    straight pieces: leave that way, come in from the opposite side
//   topToRight ... leftToBottom  bends: come in from the first side, leave toward the second
//
// Board steps are (column, row) with row 0 at the top; world axes are the same steps with y up.

#include "puzzle/board/BoardState.h"

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class BaseFlatObject;

class TrackDirections {
 public:
  TrackDirections() = delete;

  static bool IsTrackValue(BoardDirection piece) {
    const int value = static_cast<int>(piece);
    return value >= 0 && value <= 11;
  }
  // The side a train leaves a piece toward: Down, Left, Top or Right (the value itself for
  // values outside the track range).
  static BoardDirection Leaving(BoardDirection piece);
  // The side a train comes in from, as the direction of the step toward that cell.
  static BoardDirection ComingFrom(BoardDirection piece);
  // A straight direction's step in world orientation (y up): Down (0, −1), Left (−1, 0),
  // Top (0, 1), Right (1, 0); (0, 0) for anything else.
  static engine::Vec2Int WorldAxis(BoardDirection straight);
  // A world axis as a board step: (x, −y).
  static engine::Vec2Int BoardStep(engine::Vec2Int worldAxis) { return {worldAxis.x, -worldAxis.y}; }

  // The direction and mask of the track piece in a cell: false when the cell's flat object is no
  // sheep road or railway (or the cell is off the board).
  static bool TryGetTrack(const BoardState& board, engine::Vec2Int cell, BoardDirection* direction = nullptr,
                          engine::ObjectHandle* mask = nullptr);
  static bool TryGetTrack(const engine::Handle<BaseFlatObject>& flatObject, BoardDirection* direction,
                          engine::ObjectHandle* mask);
};
