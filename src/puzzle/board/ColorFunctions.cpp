/*
 * Keeps the tally in BoardState::colorCounter, creating entries on the first add.
 */
#include "puzzle/board/ColorFunctions.h"

void ColorFunctions::AddToColor(BoardState& board, Ulvren::CarColor color) {
  if (color == Ulvren::CarColor::None) return;
  ++board.colorCounter[color];
}

void ColorFunctions::SubtractFromColor(BoardState& board, Ulvren::CarColor color) {
  if (color == Ulvren::CarColor::None) return;
  auto entry = board.colorCounter.find(color);
  // Subtracting a colour that has no entry changes nothing, so counts cannot go negative.
  if (entry == board.colorCounter.end()) return;
  // A count of 2 becomes 1; 1 removes the entry.
  if (entry->second <= 1) board.colorCounter.erase(entry);
  else --entry->second;
}

int ColorFunctions::GetColorCount(const BoardState& board, Ulvren::CarColor color) {
  auto entry = board.colorCounter.find(color);
  return entry == board.colorCounter.end() ? 0 : entry->second;
}
