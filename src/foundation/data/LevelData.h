#pragma once
// One entry of the level list, and the player's saved progress over the levels.

#include "foundation/data/EnumText.h"
#include "foundation/data/JsonDecl.h"

#include <string>
#include <unordered_map>

namespace engine {
class JsonField;
}

namespace Ulvren {

// One level of the campaign; its position in the list is the level index used everywhere.
struct LevelData {
  // The kinds of level objectives.
  enum class Objective : int {
    Ambulance = 0, Ice, Grass, wreckedCar, FlockOfSheep, Helicopter, ConstructionWorker, Accident, Garbage,
    ClearTheBoard, None, Tire, Balloon, Mertro, FireTruck, Hydrant, Tree
  };

  std::string levelDisplayName;
  int levelIndex = 0;  // the level record to build for this level
  bool bossLevel = false;
  bool hasUnlockEvent = false;  // winning it leads to an unlock event instead of the next level's popup

  bool operator==(const LevelData&) const = default;
};
ULVREN_JSON_RECORD(LevelData)
// Reads one entry of the level list from content: every field is required, none other allowed.
void ReadContent(const engine::JsonField& field, LevelData& out);

// The saved progress over the levels.
struct GameProgressData {
  // The stars earned on a level.
  enum class Compilation : int { None = 0, StarX1 = 1, StarX2 = 2, StarX3 = 3 };

  int openLevel = 0;        // index of the newest level the player may play
  int bossLevelToBeat = 0;  // index of the boss level that closes the current zone
  std::unordered_map<int, Compilation> levelProgress;    // by level index
  int loseCount = 0;
  std::unordered_map<int, int> loseLevelProgress;          // by level number (index + 1)
  std::unordered_map<int, int> loseLevelProgresswithHelp;  // by level number, for the rescue offers

  bool operator==(const GameProgressData&) const = default;
};
ULVREN_JSON_RECORD(GameProgressData)

template <>
struct EnumNames<GameProgressData::Compilation> {
  static constexpr std::string_view type = "Compilation";
  static constexpr std::array values{std::pair{GameProgressData::Compilation::None, std::string_view("None")},
                                     std::pair{GameProgressData::Compilation::StarX1, std::string_view("StarX1")},
                                     std::pair{GameProgressData::Compilation::StarX2, std::string_view("StarX2")},
                                     std::pair{GameProgressData::Compilation::StarX3, std::string_view("StarX3")}};
};
ULVREN_JSON_ENUM(GameProgressData::Compilation)

}  // namespace Ulvren
