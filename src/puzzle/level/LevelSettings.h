#pragma once
// An ordinary level: the level fields and the objects placed on its board.

#include "puzzle/level/GridGameObjects.h"
#include "puzzle/level/LevelsType.h"

#include <vector>

class LevelSettings : public LevelsType {
 public:
  // The car shown as the next car, and a car's own type.
  using PlayableCars = PlayableCarType;

  LevelSettings() = default;
  LevelSettings(const LevelSettings&) = default;
  LevelSettings& operator=(const LevelSettings&) = default;

  std::vector<GridGameObjects> gridGameObjects;
};
