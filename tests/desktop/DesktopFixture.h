#pragma once
// What the window's tests share: SDL, SDL_ttf and SDL_image started once for the whole program
// (no video: everything is drawn on in-memory surfaces), and the shipped levels as records to
// play, each variant of a boss level as a level of its own.

#include "desktop/SdlSession.h"
#include "engine/scene/Content.h"

#include "puzzle/level/BossLevelSettings.h"
#include "puzzle/level/LevelRecordLoader.h"
#include "puzzle/level/LevelSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace desktoptest {

struct ShippedLevel {
  std::string name;  // "level_003" or "level_014 variant 2"
  std::shared_ptr<LevelsType> record;
};

inline std::vector<ShippedLevel> ShippedLevels() {
  std::vector<ShippedLevel> out;
  for (int index = 0;; ++index) {
    char file[32];
    std::snprintf(file, sizeof file, "level_%03d", index);
    if (!std::filesystem::exists(engine::Content::Folder() / "levels" / (std::string(file) + ".json")))
      break;
    LevelRecordLoader::Result read = LevelRecordLoader::LoadLevel(index);
    EXPECT_TRUE(read.ok()) << file;
    if (!read.ok()) continue;
    if (const auto* boss = dynamic_cast<const BossLevelSettings*>(read.record.get())) {
      // The boss with only this variant left to pick.
      for (size_t v = 0; v < boss->levelSettings.size(); ++v) {
        auto one = std::make_shared<BossLevelSettings>(*boss);
        one->levelSettings = {boss->levelSettings[v]};
        out.push_back({std::string(file) + " variant " + std::to_string(v), one});
      }
    } else {
      out.push_back({file, read.record});
    }
  }
  return out;
}

}  // namespace desktoptest
