// The campaign's content rules, checked over every shipped level file, the level list, the
// game's configuration and the menu tutorial. Each failure names the file and the field.

#include "puzzle/CampaignPlayer.h"

#include "foundation/data/ConfigRecords.h"
#include "foundation/data/GameData.h"
#include "foundation/data_managers/LevelDataManager.h"

#include "engine/scene/Content.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kZones = 4;
constexpr int kLevelsPerZone = 15;

// The special cars as the configuration's wheel, the level records' free car, the level
// screen's button and the menu tutorial's unlock panel name them.
struct SpecialCar {
  const char* wheelSlot;  // GameData dailySpinBundleData[].type; its availableAtLevel is the unlock level
  const char* freeCar;    // FreeSpecialCar
  const char* button;     // hideUIElement
  const char* menuPanel;  // menuTutorialData[].playableType
};
constexpr SpecialCar kSpecialCars[] = {
    {"Joker", "Joker", "RainbowCarButton", "JokerPanel"},
    {"Clown", "Clown", "ClownCarButton", "ClownPanel"},
    {"Police", "Police", "PoliceCarButton", "PolicePanel"},
    {"TowTruck", "TowTruck", "TowtruckButton", "TowTruckPanel"},
};

// Every kind of placed object the level records define ("none" places nothing), and the car states.
const std::vector<std::string> kPieceKinds = {
    "Objective",        "RedCar",          "BlueCar",       "YellowCar",      "GreenCar",       "greyCar",
    "OrangeCar",        "Garden",          "Arrow",         "StartPoint",     "Cone1",          "Cone2",
    "Cone3",            "SheepRoad",       "PoliceCar",     "CrashedRedCar",  "CrashedBlueCar", "CrashedYellowCar",
    "CrashedGreenCar",  "CrashedPurpleCar", "CrashedWhiteCar", "Gate",         "LockGrid",       "Smog",
    "SleeperGrid",      "RollerCar",       "Missile",       "SecondObjective", "Railway",       "TrafficLight",
    "GarbageTruck"};
const std::vector<std::string> kCarStates = {"Locked", "Sleeping", "UnderTarp"};

nlohmann::json Read(const std::string& name) {
  const auto file = engine::Content::ReadText(name);
  EXPECT_TRUE(file.ok) << file.error;
  nlohmann::json json = nlohmann::json::parse(file.text, nullptr, false);
  EXPECT_FALSE(json.is_discarded()) << engine::Content::DisplayName(name) << ": not JSON";
  return json;
}

std::vector<std::string> Names(const nlohmann::json& value) {
  if (value.is_string()) return {value.get<std::string>()};
  std::vector<std::string> names;
  if (value.is_array())
    for (const auto& v : value) names.push_back(v.get<std::string>());
  return names;
}
bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end() ||
         std::find(names.begin(), names.end(), "All") != names.end();
}

class CampaignContent : public ::testing::Test {
 protected:
  void SetUp() override {
    auto list = LevelDataManager::ReadLevelList();
    ASSERT_TRUE(list.has_value());
    levels = *list;
    for (const Ulvren::LevelData& entry : levels) files.push_back(Read(LevelRecordLoader::FileNameOf(entry.levelIndex)));
    gameData = Read("GameData.json");
    sceneFlow = Read("GameSceneManager.json");
  }
  std::string Where(int index, const std::string& field) const {
    return fmt::format("{}: field \"{}\"", engine::Content::DisplayName(LevelRecordLoader::FileNameOf(index)), field);
  }
  // The level index from which a special car is on the wheel.
  std::optional<int> UnlockLevel(const SpecialCar& car) const {
    for (const auto& slot : gameData["dailySpinBundleData"])
      if (slot["type"] == car.wheelSlot) return slot["availableAtLevel"].get<int>();
    return std::nullopt;
  }

  std::vector<Ulvren::LevelData> levels;
  std::vector<nlohmann::json> files;
  nlohmann::json gameData;
  nlohmann::json sceneFlow;
};

TEST_F(CampaignContent, FourZonesOfFifteenEachClosedByABossWithVariants) {
  ASSERT_EQ(levels.size(), static_cast<size_t>(kZones * kLevelsPerZone)) << "levels.json: field \"levels\"";
  for (size_t i = 0; i < levels.size(); ++i) {
    const bool boss = i % kLevelsPerZone == kLevelsPerZone - 1;
    const int index = levels[i].levelIndex;
    EXPECT_EQ(index, static_cast<int>(i)) << "levels.json: field \"levels[" << i << "].levelIndex\"";
    EXPECT_EQ(levels[i].bossLevel, boss) << "levels.json: field \"levels[" << i << "].bossLevel\"";
    EXPECT_EQ(levels[i].hasUnlockEvent, boss) << "levels.json: field \"levels[" << i << "].hasUnlockEvent\"";
    EXPECT_EQ(files[i].value("type", ""), boss ? "BossLevelSettings" : "LevelSettings") << Where(index, "type");
    if (boss) {
      EXPECT_GE(files[i]["levelSettings"].size(), 2u) << Where(index, "levelSettings");
    }
  }
}

// A garage meter fills after at least one car and then has a reward car to hand out; a level that
// hides the garage for good needs neither.
TEST_F(CampaignContent, AShownGarageHasAMeterOfAtLeastOneMoveAndRewardCars) {
  for (size_t i = 0; i < files.size(); ++i) {
    const nlohmann::json& level = files[i];
    const bool hiddenForGood = Has(Names(level.value("hideUIElement", nlohmann::json())), "GaragePanel") &&
                               !level.value("hideOnFirstRun", false);
    if (hiddenForGood) continue;
    EXPECT_GE(level.value("requiredMovesToGetReward", 0), 1) << Where(levels[i].levelIndex, "requiredMovesToGetReward");
    EXPECT_FALSE(level.value("reward", nlohmann::json::array()).empty()) << Where(levels[i].levelIndex, "reward");
  }
}

// The score bar's stars can all be reached: every level has moves and so a maximum score above
// 0, and the score curve climbs to its top by the maximum score.
TEST_F(CampaignContent, EveryLevelHasAMaximumScoreAndTheStarsAreWithinIt) {
  GameData data;
  ASSERT_TRUE(GameData::Load(data).success);
  EXPECT_GE(data.scoreProgressCurve.Evaluate(1.0f), 1.0f) << "content/GameData.json: field \"scoreProgressCurve\"";
  for (const Ulvren::LevelData& entry : levels) {
    CampaignPlayer player;
    ASSERT_TRUE(player.Begin(entry.levelIndex, 0)) << Where(entry.levelIndex, "") << ": " << player.failure;
    EXPECT_GT(player.MaxScore(), 0) << Where(entry.levelIndex, "carLimit");
  }
}

// A special car's button stays hidden until the level from which the wheel may hand it out; the
// first level from there that shows the button offers the car free, and asking for that level
// first shows the menu tutorial's unlock of the car, with a dialogue.
TEST_F(CampaignContent, SpecialCarsAreIntroducedAtTheirUnlockLevels) {
  const nlohmann::json& steps = sceneFlow["menuTutorialData"];
  EXPECT_NO_THROW(steps.get<std::vector<Ulvren::TutorialMenuData>>()) << "content/GameSceneManager.json: field \"menuTutorialData\"";
  for (const SpecialCar& car : kSpecialCars) {
    SCOPED_TRACE(car.freeCar);
    const std::optional<int> unlock = UnlockLevel(car);
    ASSERT_TRUE(unlock.has_value()) << "content/GameData.json: field \"dailySpinBundleData\": no " << car.wheelSlot;
    int introduction = *unlock;
    while (introduction < static_cast<int>(files.size()) &&
           Has(Names(files[static_cast<size_t>(introduction)].value("hideUIElement", nlohmann::json())), car.button))
      ++introduction;
    for (int i = 0; i < *unlock; ++i)
      EXPECT_TRUE(Has(Names(files[static_cast<size_t>(i)].value("hideUIElement", nlohmann::json())), car.button))
          << Where(i, "hideUIElement");
    ASSERT_LT(introduction, static_cast<int>(files.size()));
    const nlohmann::json& level = files[static_cast<size_t>(introduction)];
    EXPECT_EQ(Names(level.value("FreeSpecialCar", nlohmann::json())), std::vector<std::string>{car.freeCar})
        << Where(introduction, "FreeSpecialCar");
    EXPECT_GE(level.value("numberOfFreeMoves", 0), 1) << Where(introduction, "numberOfFreeMoves");
    const auto step = std::find_if(steps.begin(), steps.end(), [&](const nlohmann::json& s) {
      return s.value("playableType", "") == car.menuPanel;
    });
    ASSERT_NE(step, steps.end()) << "content/GameSceneManager.json: field \"menuTutorialData\": no " << car.menuPanel;
    EXPECT_EQ((*step)["showThisAt"].get<int>(), introduction + 1)
        << "content/GameSceneManager.json: field \"menuTutorialData[].showThisAt\"";
    // A step without dialogue ("N") would also move the player to another level.
    EXPECT_NE((*step).value("text", "N"), "N") << "content/GameSceneManager.json: field \"menuTutorialData[].text\"";
  }
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_LE(steps[i]["showThisAt"].get<int>(), static_cast<int>(levels.size()))
        << "content/GameSceneManager.json: field \"menuTutorialData[" << i << "].showThisAt\"";
}

// Every kind of board piece and every car state turns up somewhere in the campaign.
TEST_F(CampaignContent, EveryPieceKindIsMet) {
  std::set<std::string> met;
  for (const nlohmann::json& level : files) {
    std::vector<const nlohmann::json*> lists;
    if (level.contains("gridGameObjects")) lists.push_back(&level["gridGameObjects"]);
    if (level.contains("levelSettings"))
      for (const auto& variant : level["levelSettings"]) lists.push_back(&variant["gridGameObjects"]);
    for (const nlohmann::json* list : lists)
      for (const auto& placed : *list) {
        met.insert(placed.value("kindOfGameObject", "Objective"));
        if (placed.contains("carState"))
          for (const std::string& state : Names(placed["carState"])) met.insert(state);
      }
  }
  for (const std::string& kind : kPieceKinds) EXPECT_TRUE(met.count(kind)) << "no level places " << kind;
  for (const std::string& state : kCarStates) EXPECT_TRUE(met.count(state)) << "no level places a car in state " << state;
}

// A tutorial level has steps, and a level with steps runs as a tutorial.
TEST_F(CampaignContent, TutorialLevelsHaveTheirSteps) {
  for (size_t i = 0; i < files.size(); ++i) {
    const bool tutorial = files[i].value("isTutorial", false);
    const bool steps = !files[i].value("tutorialSettings", nlohmann::json::array()).empty();
    EXPECT_EQ(tutorial, steps) << Where(levels[i].levelIndex, steps ? "isTutorial" : "tutorialSettings");
  }
}

}  // namespace
