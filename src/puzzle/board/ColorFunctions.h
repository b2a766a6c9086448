#pragma once
// The count of cars of each colour on the board. Cars add their colour when they appear and take
// it away when destroyed; an obstacle waiting for a colour counts it while it is enabled. None is
// never counted, and a colour has an entry only while its count is 1 or more.

#include "puzzle/board/BoardState.h"

#include "foundation/data/SharedEnums.h"

class ColorFunctions {
 public:
  ColorFunctions() = delete;

  static void AddToColor(BoardState& board, Ulvren::CarColor color);
  static void SubtractFromColor(BoardState& board, Ulvren::CarColor color);
  // 0 for a colour without an entry.
  static int GetColorCount(const BoardState& board, Ulvren::CarColor color);
};
