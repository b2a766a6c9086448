/*
 * Reads level entries from content and supplies the JSON definitions for the two level records and
 * the star enumeration. ReadContent reports problems through the JsonField it is given.
 */
#include "foundation/data/LevelData.h"

#include "foundation/data/JsonFields.h"

#include "engine/scene/Content.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Ulvren {

ULVREN_JSON_ENUM_DEFINE(GameProgressData::Compilation)
ULVREN_JSON_RECORD_DEFINE(LevelData, levelDisplayName, levelIndex, bossLevel, hasUnlockEvent)

ULVREN_JSON_RECORD_DEFINE(GameProgressData, openLevel, bossLevelToBeat, levelProgress, loseCount, loseLevelProgress,
                          loseLevelProgresswithHelp)

void ReadContent(const engine::JsonField& field, LevelData& out) {
  // A value that is not an object ends the read here, with `out` untouched.
  if (!field.ExpectObject()) return;
  // A new field needs a place both here and among the reads below, or its entry is reported as
  // unknown.
  constexpr std::array<std::string_view, 4> kFields{"levelDisplayName", "levelIndex", "bossLevel", "hasUnlockEvent"};
  for (const auto& [name, member] : field.Members())
    if (std::find(kFields.begin(), kFields.end(), name) == kFields.end()) member.Error("unknown field");
  out.levelDisplayName = field.Required<std::string>("levelDisplayName");
  out.levelIndex = field.Required<int>("levelIndex");
  if (out.levelIndex < 0) field.Field("levelIndex").Error("expected a level record index of 0 or more");
  out.bossLevel = field.Required<bool>("bossLevel");
  out.hasUnlockEvent = field.Required<bool>("hasUnlockEvent");
}

}  // namespace Ulvren
