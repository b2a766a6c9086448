/*
 * Works out two answers from a level's stored fields on each call, caching neither: its distinct
 * colours and an object's intro order.
 */
#include "puzzle/level/LevelsType.h"

#include <algorithm>

std::vector<LevelsType::NormalCars> LevelsType::ColorSet() const {
  std::vector<NormalCars> colors;
  for (NormalCars car : carsList)
    if (std::find(colors.begin(), colors.end(), car) == colors.end()) colors.push_back(car);
  return colors;
}

int LevelsType::IntroOrderOf(const GridGameObjects& placed) const {
  const engine::Vec2Int cell = placed.ObjectLocation;
  if (!useDefaultAnimation || cell.x < 0 || cell.y < 0) return placed.animationOrder;
  if (static_cast<size_t>(cell.x) >= animationOrderArray.size()) return placed.animationOrder;
  const std::vector<int>& column = animationOrderArray[static_cast<size_t>(cell.x)];
  // Each column has its own length: if column 2 holds 3 entries, cell (2, 3) uses the object's own
  // order.
  if (static_cast<size_t>(cell.y) >= column.size()) return placed.animationOrder;
  return column[static_cast<size_t>(cell.y)];
}
