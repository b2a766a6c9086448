// The shared records: their construction rules, their JSON form and the errors of reading it.

#include "foundation/data/ConfigRecords.h"
#include "foundation/data/GarageStoryRecords.h"
#include "foundation/data/JsonFields.h"
#include "foundation/data/LevelData.h"
#include "foundation/data/Responses.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using namespace Ulvren;

// Checks the plain data records shared across the game: what their constructors fill in, how they
// map to one another, and how they travel to JSON and back. Most round trips build a record, turn
// it into JSON and compare what is read back for equality, with a few looks at the JSON text
// itself. The error tests feed well-formed JSON of the wrong shape and expect a JsonFieldError
// that carries the path of the field at fault. The tests share no state.
TEST(SharedRecords, ConstructedAnswerHasAnEmptyReportTheDefaultNone) {
  CurrencyRespone made(true, 40);
  ASSERT_TRUE(made.report.has_value());
  EXPECT_EQ(*made.report, "");
  CurrencyRespone unanswered;
  EXPECT_FALSE(unanswered.success);
  EXPECT_EQ(unanswered.balance, 0);
  EXPECT_FALSE(unanswered.report.has_value());
  EXPECT_EQ(json(unanswered)["report"], nullptr);

  // The third argument is the key, not the report; the report is still the empty text of a
  // constructed answer.
  KeyValueDataResponse<int> loaded(true, 7, "CURRENT-BOSS-INDEX");
  EXPECT_EQ(loaded.report, std::optional<std::string>(""));

  KeyValueDataResponse<std::vector<TutorialMenuData>> steps(true, {TutorialMenuData{"N", 3}}, "MenuTutorial");
  auto back = json(steps).get<KeyValueDataResponse<std::vector<TutorialMenuData>>>();
  EXPECT_EQ(back.value, steps.value);
  EXPECT_EQ(back.key, std::optional<std::string>("MenuTutorial"));
}

TEST(SharedRecords, FreshProgressIsEmpty) {
  GameProgressData fresh;
  EXPECT_EQ(fresh.openLevel, 0);
  EXPECT_EQ(fresh.bossLevelToBeat, 0);
  EXPECT_TRUE(fresh.levelProgress.empty());
  EXPECT_TRUE(fresh.loseLevelProgress.empty());
  EXPECT_TRUE(fresh.loseLevelProgresswithHelp.empty());
}

// The two enumerations number the cars differently, Police being 3 in one and 4 in the other, so a
// plain cast would hand out the wrong car. Rewards that are no car give no value.
TEST(SharedRecords, CarRewardsMapToSpecialCarsByName) {
  EXPECT_EQ(ToSpecialCarType(BundleRewardType::Joker), SpecialCarType::Joker);
  EXPECT_EQ(ToSpecialCarType(BundleRewardType::Clown), SpecialCarType::Clown);
  EXPECT_EQ(ToSpecialCarType(BundleRewardType::Police), SpecialCarType::Police);      // 3 -> 4
  EXPECT_EQ(ToSpecialCarType(BundleRewardType::TowTruck), SpecialCarType::TowTruck);  // 4 -> 8
  EXPECT_EQ(ToSpecialCarType(BundleRewardType::Coin), std::nullopt);
  EXPECT_EQ(ToSpecialCarType(BundleRewardType::InfiniteEnergy), std::nullopt);
  EXPECT_EQ(ToSpecialCarType(DailySpinType::Police), SpecialCarType::Police);
  EXPECT_EQ(ToSpecialCarType(DailySpinType::TowTruck), SpecialCarType::TowTruck);
  // A bundle of several cars has no single counterpart, so it maps to nothing although its name
  // contains three of them.
  EXPECT_EQ(ToSpecialCarType(DailySpinType::Bundle_Joker_Police_Clown), std::nullopt);
}

// Pins the numbers, which would shift if an entry were inserted or moved.
TEST(SharedRecords, DialogueTypesAreNumberedFromNone) {
  EXPECT_EQ(static_cast<int>(DialogueType::None), 0);
  EXPECT_EQ(static_cast<int>(DialogueType::Intro), 1);
  EXPECT_EQ(static_cast<int>(DialogueType::Quest), 2);
  EXPECT_EQ(static_cast<int>(DialogueType::Outro), 3);
}

TEST(SharedRecords, RecordsComeBackFromTheirJson) {
  BundleData bundle;
  bundle.productId = "com.kavonel.zurazor.coin-1";
  bundle.price = 29000;
  // 120.5 has an exact binary form, so the amount can be compared for equality after passing
  // through text.
  bundle.rewards = {{BundleRewardType::Coin, 120.5f}, {BundleRewardType::TowTruck, 2}};
  bundle.type = ShopItemType::Coin;
  bundle.label = ShopItemLabel::Popular;
  bundle.firstOrder = 2;
  bundle.additionalReward = {BundleRewardType::InfiniteEnergy, 30};
  bundle.oneTime = true;
  json j = bundle;
  EXPECT_EQ(j["rewards"][1]["type"], "TowTruck");  // by name
  EXPECT_EQ(j["label"], "Popular");
  EXPECT_EQ(j.get<BundleData>(), bundle);

  GameProgressData progress;
  progress.openLevel = 3;
  progress.bossLevelToBeat = 14;
  // The keys leave a gap at 1 and one value is None; both must survive, so the map cannot be
  // stored as a plain list or drop empty results.
  progress.levelProgress = {{0, GameProgressData::Compilation::StarX3}, {2, GameProgressData::Compilation::None}};
  progress.loseLevelProgress = {{3, 2}};
  json pj = progress;
  EXPECT_EQ(pj["levelProgress"]["0"], "StarX3");  // maps are keyed by the number's text
  EXPECT_EQ(pj.get<GameProgressData>(), progress);

  CarQuestSave save("red-bumper", "Sprites/Car/BumperRed", false);
  // The constructor has already put one entry into each of the three lists. Adding one to each
  // keeps them the same length, with equal positions belonging together.
  save.addedTags.push_back("");
  save.sprites.push_back("");
  save.mustBeRemoved.push_back(true);
  json sj = save;
  // nlohmann::json keeps object keys sorted, so the exact text does not depend on the order in
  // which the fields are written.
  EXPECT_EQ(sj.dump(), R"({"addedTags":["red-bumper",""],"mustBeRemoved":[false,true],"sprites":["Sprites/Car/BumperRed",""]})");
  EXPECT_EQ(sj.get<CarQuestSave>(), save);

  CurrentQuestData position(2, 1, "car-01", "Pejman's car", true, false);
  EXPECT_EQ(json(position).get<CurrentQuestData>(), position);

  alternativeOptions offer{10, {SpecialCarType::Clown, SpecialCarType::Police}, {1, 2}, 190, 150};
  EXPECT_EQ(json(offer).get<alternativeOptions>(), offer);

  OptionSourceInfo info{3, Option{"Icons/Paint", "Sprites/Wall/Blue", "blue", ""}};
  EXPECT_EQ(json(info).get<OptionSourceInfo>(), info);
}

TEST(SharedRecords, MissingFieldsKeepTheirDefaults) {
  auto reward = json::parse(R"({"type": "Coin"})").get<BundleReward>();
  EXPECT_EQ(reward.type, BundleRewardType::Coin);
  EXPECT_EQ(reward.amount, 0.0f);
  // Enumerations read by number too.
  EXPECT_EQ(json::parse(R"({"type": 4})").get<BundleReward>().type, BundleRewardType::TowTruck);
}

// One row of the error table: `label` becomes the test's name, `text` is the input, `path` must
// match in full, and `message` need only occur somewhere in the error's message.
struct BadJson {
  const char* label;
  const char* text;
  const char* path;
  const char* message;
};

class SharedRecordErrors : public ::testing::TestWithParam<BadJson> {};

TEST_P(SharedRecordErrors, NameTheField) {
  const BadJson& c = GetParam();
  try {
    // Each text is valid JSON, so parse() succeeds and the error arises while the record is read.
    // A syntax error would be another exception type and would escape the catch below.
    json::parse(c.text).get<QuestChestData>();
    FAIL() << "read without error";
  } catch (const JsonFieldError& e) {
    EXPECT_EQ(e.path(), c.path);
    EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
  }
}

// Paths count list entries from zero, so the bad second reward is "rewards[1].type", and an error
// at the root has an empty path. The labels hold letters only because GoogleTest does not accept
// spaces or punctuation in test names.
INSTANTIATE_TEST_SUITE_P(
    Table, SharedRecordErrors,
    ::testing::Values(BadJson{"UnknownField", R"({"questTitel": "x"})", "questTitel", "unknown field"},
                      BadJson{"WrongKind", R"({"numberOfQuests": "three"})", "numberOfQuests", "expected a whole number"},
                      BadJson{"Fraction", R"({"numberOfQuests": 2.5})", "numberOfQuests", "expected a whole number"},
                      BadJson{"UnknownName", R"({"rewards": [{"type": "Coin"}, {"type": "Coins"}]})", "rewards[1].type",
                              "unknown DailySpinType 'Coins'"},
                      BadJson{"UnknownNumber", R"({"rewards": [{"type": 12}]})", "rewards[0].type", "unknown DailySpinType 12"},
                      BadJson{"NotAList", R"({"rewards": {"type": "Coin"}})", "rewards", "expected a list"},
                      BadJson{"NotAnObject", R"([1, 2])", "", "expected an object"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SharedRecords, ProgressMapKeysMustBeNumbers) {
  try {
    json::parse(R"({"levelProgress": {"3": "StarX1", "four": "StarX2"}})").get<GameProgressData>();
    FAIL();
  } catch (const JsonFieldError& e) {
    // The key "3" is accepted, so the error must single out "four", joined to the map's name with
    // a dot.
    EXPECT_EQ(e.path(), "levelProgress.four");
  }
}

}  // namespace
