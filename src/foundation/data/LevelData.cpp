#include "foundation/data/LevelData.h"

#include "foundation/data/JsonFields.h"

namespace Ulvren {

ULVREN_JSON_ENUM_DEFINE(GameProgressData::Compilation)
ULVREN_JSON_RECORD_DEFINE(LevelData, levelDisplayName, levelIndex, bossLevel, hasUnlockEvent)
ULVREN_JSON_RECORD_DEFINE(GameProgressData, openLevel, bossLevelToBeat, levelProgress, loseCount, loseLevelProgress,
                          loseLevelProgresswithHelp)

}  // namespace Ulvren
