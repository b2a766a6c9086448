/*
 * Checks how AnalyticsEventManager turns the game's keys, purchases, levels and caught errors into
 * records for the attribution, regional and game analytics services. The key table tests call its
 * static helpers alone, without an engine. The others install a platform with a few tokens and
 * slugs, start a manager by adding it and running one frame, and read back what the platform's
 * recorder took down. The game data source and the developer tool flag are static, so the fixture
 * sets them before each test and resets them afterwards.
 */
#include "online/AnalyticsEventManager.h"
#include "online/AttributionEventOnEnable.h"

#include "OnlineTestSupport.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/data/GameData.h"

#include <set>

namespace {

using Manager = AnalyticsEventManager;

// Holds the game data the manager reads through its source and captures the log, since several
// tests check what is logged as well as what is sent.
class AnalyticsEventManagerTest : public onlinetest::OnlineTest {
 protected:
  AnalyticsEventManagerTest() {
    // Just a handful of keys get a token or slug, so the tests can also use keys without one. For
    // example, "win_match_05" has a token but no slug.
    Install(onlinetest::MakePlatform(
        {{"app", {{"versionCode", 40}}},
         {"analytics",
          {{"attribution",
            {{"tokens",
              {{"app_open", "app001"}, {"win_match_05", "win005"}, {"tutorial_match_05", "tut005"},
               {"Shop_Purchase_JQ_Piggy_Bank", "pig001"}, {"Welcome_JQ_Package", "wel001"},
               {"Shop_Purchase_JQ_Bundle_Pack_3", "bun003"}}}}},
           {"regional", {{"slugs", {{"app_open", "reg01"}, {"purchase_success", "pay01"}}}}},
           {"gameAnalytics", {{"gameKey", "g-key"}, {"secretKey", "s-key"}}}}}}));
    // The market shows up as the "Store" field of game analytics events, and the modifier of 100
    // turns 15 coins into 1500 in the resource test.
    gameData.market = Ulvren::Market::Myket;
    gameData.coinModifier = 100;
    // The source captures this fixture and is static, so the destructor clears it before gameData
    // is gone.
    Manager::SetGameDataSource([this] { return &gameData; });
    Manager::hasDevtool = false;
  }
  ~AnalyticsEventManagerTest() override {
    Manager::SetGameDataSource(nullptr);
    // One test turns the flag on; left on, it would quiet game analytics for whatever runs next.
    Manager::hasDevtool = false;
  }

  // A started manager.
  Manager& Start() {
    // Adding the component does not start it. The frame that follows does, and keys tracked before
    // it are dropped.
    Manager& m = engine.CreateObject("Analytics").AddComponent<Manager>();
    engine.Step(1.0f / 60.0f);
    return m;
  }
  // Tests leave the kind out when they want to show that a service received nothing at all.
  std::vector<engine::AnalyticsRecord> Of(const char* service, const char* kind = "") {
    return platform->analyticsRecorder->Of(service, kind);
  }
  // Collects tokens of plain events in the order they were sent. Purchases are recorded as
  // "revenue" and do not appear here.
  std::vector<std::string> AttributionTokens() {
    std::vector<std::string> tokens;
    for (const auto& r : Of("attribution", "event")) tokens.push_back(r.data["token"]);
    return tokens;
  }

  GameData gameData;
  engine::ScopedLogCapture log;
};

TEST(AnalyticsKeyTables, EveryKeyIsListedOnceAndHasItsSetting) {
  const auto& keys = Manager::EventKeys();
  EXPECT_EQ(keys.size(), 252u);
  // A set drops duplicates, so equal sizes mean that no key is listed twice.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
  // The second path does not exist, so the values checked are the defaults in settings.json.
  engine::Settings defaults = engine::Settings::Load("settings.json", "/nonexistent/settings.json");
  std::map<std::string, std::string> tokens = defaults.GetStringMap("analytics.attribution.tokens");
  // With unique keys, equal sizes and each key found below, the settings hold exactly the keys of
  // the table, with no stray token entry. Adding a key means changing both places and the count
  // above.
  EXPECT_EQ(tokens.size(), keys.size());
  for (const std::string& key : keys) EXPECT_TRUE(tokens.count(key)) << key;
  std::map<std::string, std::string> slugs = defaults.GetStringMap("analytics.regional.slugs");
  for (const std::string& key : Manager::RegionalEventKeys()) EXPECT_TRUE(slugs.count(key)) << key;
  EXPECT_EQ(slugs.size(), 8u);
  // No token is committed.
  for (const auto& [key, token] : tokens) EXPECT_TRUE(token.empty()) << key;
}

TEST(AnalyticsKeyTables, LevelKeysHaveAtLeastTwoDigits) {
  struct Case {
    const char* prefix;
    int level;
    const char* key;
  };
  // Levels below 10 get a leading zero and longer numbers stay as they are: 5 gives "05", 100
  // gives "100".
  for (const Case& c : {Case{"win_match_", 5, "win_match_05"}, Case{"load_match_", 1, "load_match_01"},
                        Case{"lose_match_", 10, "lose_match_10"}, Case{"lose_match_", 100, "lose_match_100"},
                        Case{"tutorial_match_", 332, "tutorial_match_332"}}) {
    EXPECT_EQ(Manager::LevelKey(c.prefix, c.level), c.key);
  }
  const auto& keys = Manager::EventKeys();
  // Tells whether a key is in the table. LevelKey builds a key for any level, but not every level
  // has an entry.
  auto bound = [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
  EXPECT_TRUE(bound("win_match_05"));
  EXPECT_TRUE(bound("tutorial_match_05"));
  EXPECT_FALSE(bound("win_match_21"));
  EXPECT_FALSE(bound("tutorial_match_21"));
  // The table holds the padded form, so a key built without LevelKey would not be found.
  EXPECT_FALSE(bound("win_match_5"));
}

TEST(AnalyticsKeyTables, DesignEventPartsJoinUpToTheLastOneGiven) {
  struct Case {
    std::vector<std::string> parts;
    const char* id;
  };
  // Empty parts at the end are dropped, while those before the last given part keep their place.
  // So "a" and "e" with three empty parts between them give "a::::e", and "a", "", "c" gives
  // "a::c".
  for (const Case& c : {Case{{"Ad", "energy", "12", "", ""}, "Ad:energy:12"}, Case{{"a", "", "", "", "e"}, "a::::e"},
                        Case{{"newonboarding", "puzzle", "01-D1", "", ""}, "newonboarding:puzzle:01-D1"},
                        Case{{"LiveOps", "", "", "", ""}, "LiveOps"}, Case{{"", "", "", "", ""}, ""},
                        Case{{"a", "b", "c", "d", "e"}, "a:b:c:d:e"}, Case{{"a", "", "c", "", ""}, "a::c"}}) {
    EXPECT_EQ(Manager::DesignEventId(c.parts[0], c.parts[1], c.parts[2], c.parts[3], c.parts[4]), c.id);
  }
}

TEST(AnalyticsKeyTables, RevenueRounding) {
  // The revenue is the price divided by 10000, to two decimals: 12345 gives 1.2345 and so 1.23,
  // and 12355 gives 1.2355 and so 1.24.
  EXPECT_DOUBLE_EQ(Manager::PurchaseRevenue(12345), 1.23);
  EXPECT_DOUBLE_EQ(Manager::PurchaseRevenue(49000), 4.9);
  EXPECT_DOUBLE_EQ(Manager::PurchaseRevenue(12355), 1.24);
  struct Case {
    float price;
    int dollars;
  };
  // The amount is the price divided by 100, with halves going to the even number: 12350 is 123.5
  // and gives 124, 12250 is 122.5 and gives 122, and 50 is 0.5 and gives 0. Rounding halves up
  // would break the 12250, 12450 and 50 cases.
  for (const Case& c : {Case{12345, 123}, Case{12350, 124}, Case{12250, 122}, Case{12450, 124}, Case{50, 0},
                        Case{150, 2}, Case{99, 1}, Case{0, 0}}) {
    EXPECT_EQ(Manager::BusinessAmount(c.price), c.dollars) << c.price;
  }
}

TEST_F(AnalyticsEventManagerTest, LevelKeysAreSentWhenBoundAndDroppedSilentlyOtherwise) {
  Manager& m = Start();
  m.TrackEvent(Manager::LevelKey("win_match_", 5));
  m.TrackEvent(Manager::LevelKey("tutorial_match_", 5));
  EXPECT_EQ(AttributionTokens(), (std::vector<std::string>{"win005", "tut005"}));
  // Emptied here so that the check for an empty log below covers just the three dropped keys.
  log.sink().Clear();
  m.TrackEvent(Manager::LevelKey("win_match_", 21));
  m.TrackEvent(Manager::LevelKey("tutorial_match_", 21));
  // This key has a token but no slug, so it must not reach the regional service even though
  // attribution accepts it.
  m.TrackRegionalEvent("win_match_05");
  EXPECT_EQ(AttributionTokens().size(), 2u);
  EXPECT_TRUE(Of("regional").empty());
  EXPECT_TRUE(log->lines().empty());
  // Tokens never reach the log, only the game's key names.
  m.TrackEvent("app_open");
  m.TrackRegionalEvent("app_open");
  EXPECT_TRUE(log->Contains("attribution event: app_open"));
  EXPECT_FALSE(log->Contains("app001"));
  EXPECT_FALSE(log->Contains("reg01"));
  ASSERT_EQ(Of("regional", "event").size(), 1u);
  EXPECT_EQ(Of("regional", "event")[0].data["slug"], "reg01");
}

TEST_F(AnalyticsEventManagerTest, KeysBeforeTheStartAreDropped) {
  Manager& m = engine.CreateObject("Analytics").AddComponent<Manager>();
  m.TrackEvent("app_open");
  EXPECT_FALSE(m.started());
  engine.Step(1.0f / 60.0f);
  m.TrackEvent("app_open");
  // One token and not two: the key tracked before the start was dropped, not kept for later.
  EXPECT_EQ(AttributionTokens(), std::vector<std::string>{"app001"});
  EXPECT_EQ(m.bundleVersionCode, 40);
}

TEST_F(AnalyticsEventManagerTest, PurchasesSendTheirKeyRevenueAndBusinessEvent) {
  Manager& m = Start();
  struct Case {
    const char* product;
    const char* token;  // nullptr: no attribution event
    const char* cartType;
  };
  // A product without a token sends no revenue, but its business event still goes out with a cart
  // type.
  for (const Case& c : {Case{"com.kavonel.zurazor.goldreserve", "pig001", "Coin"},
                        Case{"com.kavonel.zurazor.welcome", "wel001", "OneTimeOffer"},
                        Case{"com.kavonel.zurazor.bundle_pack_3", "bun003", "Bundle"},
                        Case{"com.kavonel.zurazor.starter", nullptr, "ShopBundle"},  // bound, no token set
                        Case{"com.kavonel.zurazor.helper", nullptr, "Coin"},
                        Case{"com.example.other.coin-1", nullptr, "Coin"}}) {
    SCOPED_TRACE(c.product);
    // Records from the previous product would otherwise spoil the counts of one below.
    platform->analyticsRecorder->Clear();
    // The same price gives both figures: 12350 is 123.5 hundreds, rounded to 124, which is the
    // business amount, and 1.24 is the revenue.
    m.SendBusinessEvent(12350, "Purchase", c.product);
    auto revenue = Of("attribution", "revenue");
    if (c.token) {
      ASSERT_EQ(revenue.size(), 1u);
      EXPECT_EQ(revenue[0].data["token"], c.token);
      EXPECT_DOUBLE_EQ(revenue[0].data["revenue"].get<double>(), 1.24);
      EXPECT_EQ(revenue[0].data["currency"], "USD");
    } else {
      EXPECT_TRUE(revenue.empty());
    }
    auto business = Of("gameAnalytics", "business");
    ASSERT_EQ(business.size(), 1u);
    EXPECT_EQ(business[0].data["amount"], 124);
    EXPECT_EQ(business[0].data["currency"], "USD");
    EXPECT_EQ(business[0].data["itemType"], "Purchase");
    EXPECT_EQ(business[0].data["itemId"], c.product);
    EXPECT_EQ(business[0].data["cartType"], c.cartType);
    EXPECT_EQ(business[0].data["fields"], (nlohmann::json{{"Store", "Myket"}}));
  }
  EXPECT_TRUE(log->Contains("Cant Find CartType"));
  EXPECT_TRUE(log->Contains("USD--124--Purchase--com.kavonel.zurazor.goldreserve--Coin"));

  // The regional service gets the price as it is, 12350, without the conversion used for the other
  // two.
  m.TrackRegionalPurchaseEvent("purchase_success", 12350);
  auto regional = Of("regional", "revenue");
  ASSERT_EQ(regional.size(), 1u);
  EXPECT_EQ(regional[0].data["slug"], "pay01");
  EXPECT_EQ(regional[0].data["amount"], 12350);
  EXPECT_EQ(regional[0].data["currencyCode"], 0);
}

TEST_F(AnalyticsEventManagerTest, GameAnalyticsEventsCarryTheStore) {
  Manager& m = Start();
  // Nothing has been tracked yet, so the store dimension comes from starting the manager.
  auto dimension = Of("gameAnalytics", "customDimension01");
  ASSERT_EQ(dimension.size(), 1u);
  EXPECT_EQ(dimension[0].data["value"], "Myket");

  m.SendDesignEvent("Ad", "energy", "12", "", "");
  m.SendProgressionStart(7);
  m.SendProgressionFinish(true, 7);
  m.SendProgressionFinish(false, 8);
  // Coins are multiplied by the game data's coin modifier, 15 times 100 making 1500, while the
  // single heart below stays 1. The flag picks the flow: true is "Source", false is "Sink".
  m.SendResourceEvent(true, Manager::ResourceType::coin, 15, "LevelReward");
  m.SendResourceEvent(false, Manager::ResourceType::heart, 1, "LevelStart");

  auto design = Of("gameAnalytics", "design");
  ASSERT_EQ(design.size(), 1u);
  EXPECT_EQ(design[0].data["eventId"], "Ad:energy:12");
  EXPECT_EQ(design[0].data["fields"], (nlohmann::json{{"Store", "Myket"}}));
  auto progression = Of("gameAnalytics", "progression");
  ASSERT_EQ(progression.size(), 3u);
  EXPECT_EQ(progression[0].data["status"], "Start");
  EXPECT_EQ(progression[1].data["status"], "Complete");
  EXPECT_EQ(progression[2].data["status"], "Fail");
  // The level is sent as text, so it is compared with "8" and not with a number.
  EXPECT_EQ(progression[2].data["progression01"], "8");
  auto resource = Of("gameAnalytics", "resource");
  ASSERT_EQ(resource.size(), 2u);
  EXPECT_EQ(resource[0].data["flow"], "Source");
  EXPECT_EQ(resource[0].data["currency"], "coin");
  EXPECT_EQ(resource[0].data["amount"], 1500.0);
  EXPECT_EQ(resource[0].data["itemType"], "LevelReward");
  // The one reason string passed in fills both the item type and the item id.
  EXPECT_EQ(resource[0].data["itemId"], "LevelReward");
  EXPECT_EQ(resource[1].data["flow"], "Sink");
  EXPECT_EQ(resource[1].data["currency"], "heart");
  EXPECT_EQ(resource[1].data["amount"], 1.0);
  EXPECT_TRUE(log->Contains("source= True , recourceType = coin , amount = 1500 , itemytpe= LevelReward"));
  EXPECT_FALSE(log->Contains("s-key"));
}

// Errors the game catches (the level builder's among them) go to game analytics once the
// manager runs, and back to the log when it is gone.
TEST_F(AnalyticsEventManagerTest, CaughtErrorsBecomeInfoErrorEventsWhileTheManagerRuns) {
  // No manager exists yet, so this goes to the log and is not sent on later: the count of errors
  // after the start is 1, not 2.
  Ulvren::DebuggingFunctions::TempSendAnalyticsInfo("before");
  Manager& m = Start();
  Ulvren::DebuggingFunctions::TempSendAnalyticsInfo("LoadLevel: tile (2, 3) has no template");
  std::vector<engine::AnalyticsRecord> errors = Of("gameAnalytics", "error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].data["severity"], "Info");
  EXPECT_EQ(errors[0].data["message"], "LoadLevel: tile (2, 3) has no template");
  EXPECT_EQ(errors[0].data["fields"]["Store"], "Myket");

  // The frame after Destroy completes the removal. After it, a caught error must go back to the
  // log instead of to a manager that is gone.
  engine.Destroy(&m.gameObject());
  engine.Step(1.0f / 60.0f);
  Ulvren::DebuggingFunctions::TempSendAnalyticsInfo("after");
  EXPECT_EQ(Of("gameAnalytics", "error").size(), 1u);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "analytics info: before"));
  EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "analytics info: after"));
}

TEST_F(AnalyticsEventManagerTest, TheDeveloperToolKeepsGameAnalyticsQuiet) {
  // Set before Start, because the manager's first frame is when game analytics would be
  // initialized.
  Manager::hasDevtool = true;
  Manager& m = Start();
  m.SendDesignEvent("Ad", "energy");
  EXPECT_FALSE(platform->gameAnalytics->initialized());
  EXPECT_TRUE(Of("gameAnalytics", "design").empty());
}

TEST_F(AnalyticsEventManagerTest, OneManagerForTheRun) {
  Manager& first = Start();
  engine::Object& later = engine.CreateObject("Later");
  // The returned reference is not kept, since this second component is removed again. Its object
  // stays and can still be asked for the component.
  later.AddComponent<Manager>();
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(Manager::Instance(), &first);
  EXPECT_EQ(later.GetComponent<Manager>(), nullptr);
}

TEST_F(AnalyticsEventManagerTest, AScreenSendsItsKeysWhenEnabled) {
  Start();
  engine::Object& screen = engine.CreateObject("Screen");
  // Switched off before the component is added, so enabling cannot happen until both keys are set.
  // On an active object it could run with the keys still unset.
  screen.SetActive(false);
  auto& onEnable = screen.AddComponent<AttributionEventOnEnable>();
  onEnable.eventKey = "app_open";
  onEnable.onboardingEvent = "win_match_05";
  // Sends the keys within this call, with no frame in between. The onboarding key goes out twice,
  // as an attribution event after the plain key and as the last part of a design event.
  screen.SetActive(true);
  EXPECT_EQ(AttributionTokens(), (std::vector<std::string>{"app001", "win005"}));
  auto design = Of("gameAnalytics", "design");
  ASSERT_EQ(design.size(), 1u);
  EXPECT_EQ(design[0].data["eventId"], "newonboarding:puzzle:win_match_05");
}

}  // namespace
