#pragma once
// A level with variants. Each build picks one variant at random and places only that variant's
// objects; everything else (board, holes, cars, objectives, tutorial, switches) comes from the
// boss record itself, never from the variants.

#include "puzzle/level/LevelSettings.h"
#include "puzzle/level/LevelsType.h"

#include <vector>

class BossLevelSettings : public LevelsType {
 public:
  BossLevelSettings() = default;
  BossLevelSettings(const BossLevelSettings&) = default;
  BossLevelSettings& operator=(const BossLevelSettings&) = default;

  std::vector<LevelSettings> levelSettings;  // the variants; a loaded boss record has at least one
};
