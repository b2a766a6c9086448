#pragma once
// The board part of a level's shared state: the cells, the line masks of the turn loop and the
// count of cars of each colour. GridFunctions and ColorFunctions read and change it.
//
// The cells are indexed gridData[column][row]: column 0 at the left, row 0 at the top. A cell's
// GridData exists from the moment the level builder lays its tile (a hole keeps its GridData with
// no tile) until the level ends.

#include "puzzle/board/GridData.h"

#include "foundation/data/SharedEnums.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

using GridArray = std::vector<std::vector<std::shared_ptr<GridData>>>;

struct BoardState {
  GridArray gridData;
  // Bit n: column (X) or row (Y) n must be looked at by the next movement sweep or colour-run scan.
  uint32_t movableXs = 0;
  uint32_t movableYs = 0;
  uint32_t matchingXs = 0;
  uint32_t matchingYs = 0;
  // Cars of each colour on the board; a colour has an entry only while its count is 1 or more.
  std::map<Ulvren::CarColor, int> colorCounter;

  // Makes a board of `columns` × `rows` cells, all absent.
  void CreateGrid(int columns, int rows);
  int numberOfColumns() const { return static_cast<int>(gridData.size()); }
  int numberOfRows() const { return gridData.empty() ? 0 : static_cast<int>(gridData.front().size()); }
};
