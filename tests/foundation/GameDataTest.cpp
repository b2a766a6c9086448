// The configuration in the content folder, and how loading it reports a broken file.

#include "engine/scene/Content.h"
#include "engine/storage/Paths.h"
#include "foundation/data/GameData.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Runs on the real content file, so an edit to the configuration that breaks one of these rules
// fails here. The first check is fatal because the later ones would only read a configuration that
// never loaded.
TEST(GameDataContent, LoadsTheGamesConfiguration) {
  GameData data;
  auto result = GameData::Load(data);
  ASSERT_TRUE(result.success) << result.error;
  EXPECT_EQ(data.market, Ulvren::Market::Bazaar);
  EXPECT_GT(data.coinModifier, 0);
  // Lists that the game reads by position must be long enough.
  EXPECT_EQ(data.dailyRewards.size(), 7u);
  EXPECT_GE(data.daysReward.size(), 4u);
  EXPECT_GE(data.winStreakCoin.size(), 1u);
  EXPECT_EQ(data.LevelRewards.size(), 18u);
  EXPECT_FALSE(data.loseAlternativeOptions.empty());
  for (const auto& offer : data.loseAlternativeOptions) EXPECT_EQ(offer.extraRewards.size(), offer.numberOfRewards.size());
  // The curve must start at 0 and end at 1 over the time range from 0 to 1.
  EXPECT_FLOAT_EQ(data.scoreProgressCurve.Evaluate(0), 0);
  EXPECT_FLOAT_EQ(data.scoreProgressCurve.Evaluate(1), 1);
  for (const auto& deal : data.specialDeals) {
    EXPECT_TRUE(deal.oneTime);
    EXPECT_FALSE(deal.persistentDataKey.empty());
    EXPECT_TRUE(deal.productId.starts_with("com.kavonel.zurazor."));
  }
}

class GameDataErrors : public ::testing::Test {
 protected:
  // A configuration that reads, as JSON, with one field changed.
  nlohmann::json Valid() {
    // Reads the file afresh and returns a copy, so each case can damage its own without affecting
    // the next.
    auto reader = engine::ContentReader::Open("GameData.json");
    // A non-fatal check, because the fatal ASSERT macros cannot be used in a function that returns
    // a value. The fallback below gives an empty object instead of reading from a failed reader.
    EXPECT_TRUE(reader.ok()) << reader.ErrorText();
    return reader.ok() ? *reader.root().json() : nlohmann::json{};
  }
  std::string LoadError(const nlohmann::json& j) {
    GameData data;
    // A marker put in place before the load. If FromJson wrote fields as it read them, a failure
    // halfway would leave this overwritten.
    data.coinModifier = 77;
    auto result = GameData::FromJson(data, j, "GameData.json");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(data.coinModifier, 77) << "a failed load leaves the configuration alone";
    return result.error;
  }
  engine::ScopedLogCapture log;
};

// Every case starts from a valid configuration and breaks one thing, so the error can be traced to
// that change. Paths in messages count list entries from 0.
TEST_F(GameDataErrors, NameTheFileAndTheField) {
  auto j = Valid();
  j["dailyRewards"][3]["type"] = "Diamonds";
  EXPECT_EQ(LoadError(j), "content file 'GameData.json': field 'dailyRewards[3].type': unknown BundleRewardType 'Diamonds'");
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "dailyRewards[3].type"));

  j = Valid();
  // The correctly spelt field is still present, so the error has to come from the surplus name and
  // not from a missing one.
  j["coinModifer"] = 10;  // misspelt
  EXPECT_NE(LoadError(j).find("field 'coinModifer': unknown field"), std::string::npos);

  j = Valid();
  j.erase("energyPrice");
  EXPECT_NE(LoadError(j).find("field 'energyPrice': missing field"), std::string::npos);

  j = Valid();
  // Two keys at time 0. The second is reported, as equal times are refused just like falling ones.
  j["scoreProgressCurve"] = {{0, 0}, {0, 1}};
  EXPECT_NE(LoadError(j).find("field 'scoreProgressCurve[1]': keys must be in increasing time order"), std::string::npos);

  j = Valid();
  j["LevelRewards"][17]["Cost"] = "free";
  EXPECT_NE(LoadError(j).find("field 'LevelRewards[17].Cost': expected a number"), std::string::npos);

  // Numbers beyond their field's range are refused, never wrapped or made infinite.
  j = Valid();
  // This is 2 to the power of 32 plus 100, so cut to 32 bits it would pass as a believable
  // modifier of 100.
  j["coinModifier"] = 4294967396u;
  EXPECT_NE(LoadError(j).find("field 'coinModifier': 4294967396 is out of range (-2147483648 to 2147483647)"),
            std::string::npos);
  j = Valid();
  // Fits a double, but a float ends near 3.4e38 and would become infinite.
  j["maxScoreCoefficient"] = 1e300;
  EXPECT_NE(LoadError(j).find("field 'maxScoreCoefficient': 1e+300 is out of range"), std::string::npos);
  j = Valid();
  // This is 2 to the power of 32, which would wrap to 0 and could pass for a real enum value.
  j["market"] = 4294967296u;
  EXPECT_NE(LoadError(j).find("field 'market': 4294967296 is out of range"), std::string::npos);
}

TEST_F(GameDataErrors, NameAFileThatIsMissingOrBroken) {
  // Declared before the content override, so it is destroyed after it and the folder outlasts its
  // use.
  engine::ScopedTemporaryFolder folder;
  engine::ScopedContentFolder content(folder.path());
  GameData data;
  auto missing = GameData::Load(data, "GameData.json");
  EXPECT_FALSE(missing.success);
  EXPECT_NE(missing.error.find("GameData.json: file not found"), std::string::npos) << missing.error;

  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded. The doubled comma is on the third line, which the error must name.
  std::ofstream(folder.path() / "GameData.json") << "{\n  \"market\": \"Bazaar\",\n  \"coinModifier\": 10,,\n}\n";
  auto broken = GameData::Load(data, "GameData.json");
  EXPECT_FALSE(broken.success);
  EXPECT_NE(broken.error.find("GameData.json"), std::string::npos) << broken.error;
  EXPECT_NE(broken.error.find("line 3"), std::string::npos) << broken.error;

  // A path that climbs out of the content folder must not load.
  auto outside = GameData::Load(data, "../CMakeLists.txt");
  EXPECT_FALSE(outside.success);
}

}  // namespace

namespace {

// A special deal is sold once, under its one key: a list that breaks this is refused and the
// rest of the configuration loads.
TEST_F(GameDataErrors, SpecialDealsMustBeOneTimeWithTheirKey) {
  struct Case {
    const char* field;
    nlohmann::json value;
  };
  for (const Case& c : {Case{"oneTime", false}, Case{"persistentDataKey", "SPECIAL-DEAL-1"}, Case{"persistentDataKey", ""}}) {
    SCOPED_TRACE(c.field);
    auto j = Valid();
    // Checked first because indexing past the end of a mutable JSON array would add entries
    // instead of failing. Only the second deal is damaged, which shows that one bad deal empties
    // the whole list.
    ASSERT_GE(j["specialDeals"].size(), 2u);
    j["specialDeals"][1][c.field] = c.value;
    GameData data;
    auto result = GameData::FromJson(data, j, "GameData.json");
    EXPECT_TRUE(result.success) << result.error;
    EXPECT_TRUE(data.specialDeals.empty());
    EXPECT_GT(data.coinModifier, 0);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, std::string("specialDeals[1].") + c.field));
    // Two cases share a field name, so an error left from one round could satisfy the check of the
    // next.
    log.sink().Clear();
  }
  GameData shipped;
  ASSERT_TRUE(GameData::FromJson(shipped, Valid(), "GameData.json").success);
  // Rules out a refused list, with which the loop below would pass without looking at a single
  // deal.
  EXPECT_FALSE(shipped.specialDeals.empty());
  for (const auto& deal : shipped.specialDeals) EXPECT_EQ(deal.persistentDataKey, GameData::kSpecialDealKey);
}

}  // namespace
