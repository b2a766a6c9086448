/*
 * Sizes the grid, discarding earlier cells and treating negative dimensions as 0.
 */
#include "puzzle/board/BoardState.h"

#include <algorithm>

void BoardState::CreateGrid(int columns, int rows) {
  gridData.assign(static_cast<size_t>(std::max(columns, 0)),
                  std::vector<std::shared_ptr<GridData>>(static_cast<size_t>(std::max(rows, 0))));
}
