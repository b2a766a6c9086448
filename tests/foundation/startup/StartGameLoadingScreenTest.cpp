// Start-up: the first start's seeding, a returning player's renewal and repair, the golden
// reserve, the notification question, the first tab, a seeding that could not be saved, and the
// services each build registers.

#include "foundation/startup/StartupFixture.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/data/LevelData.h"
#include "foundation/navigation/SceneNames.h"
#include "lucky_bonus/LuckyBonusManager.h"
#include "menu/StatManager.h"
#include "menu/WinStreakManager.h"
#include "online/AdCounter.h"
#include "online/AdManager.h"
#include "online/AndroidVersionManager.h"
#include "online/IAPManager.h"
#include "foundation/data/GameSaveKeys.h"
#include "foundation/data/JsonFields.h"
#include "online/NotificationManager.h"

#include "engine/storage/AtomicFile.h"
#include "engine/storage/SecureStore.h"
#include "foundation/time/TimeManager.h"
#include "support/CountingWriter.h"

#include <algorithm>
#include <string_view>

namespace {

using startuptest::GameStartTest;
using Ulvren::Tabs;
using Json = nlohmann::json;

Json Int(int v) { return {{"type", "int"}, {"value", v}}; }
Json Bool(bool v) { return {{"type", "bool"}, {"value", v}}; }
Json Text(const char* v) { return {{"type", "string"}, {"value", v}}; }

// Fails, once, a save-file write holding `key`: the first one, or the one after `skip` that
// went through (the save file is written whole, so later writes hold it too).
class FailWriteOf : public engine::FileWriter {
 public:
  FailWriteOf(std::string key, int skip) : needle_("\"" + std::move(key) + "\""), skip_(skip) {}
  // On the writer's thread; the test reads nothing of it.
  engine::FileWriteResult Replace(const std::filesystem::path& file, std::string_view contents) override {
    if (!tripped_ && contents.find(needle_) != std::string_view::npos && skip_-- == 0) {
      tripped_ = true;
      return {false, "the disk is full"};
    }
    return real_.Replace(file, contents);
  }

 private:
  std::string needle_;
  int skip_;
  bool tripped_ = false;
  engine::AtomicFileWriter real_;
};

class StartUpTest : public GameStartTest {
 protected:
  // Runs a start after `prepare` changed the save file of the last one.
  bool StartAgain(const std::function<void(engine::SaveFile&)>& prepare) {
    prepare(save());
    return StartGame();
  }
  static void SetOpenLevel(engine::SaveFile& save, int openLevel) {
    Ulvren::GameProgressData progress;
    progress.openLevel = openLevel;
    progress.bossLevelToBeat = 14;
    save.SetRecord("GAME-PROGRESS", progress);
  }
  GameSceneManager& Scene() { return *GameSceneManager::Instance(); }
};

TEST_F(StartUpTest, TheFirstStartSeedsTheWholeSaveImage) {
  Ulvren::TutorialMenuData step;
  step.text = "به گاراژ خوش آمدی";
  step.showThisAt = 0;
  step.playableType = Ulvren::MenuTutorialPlayable::GarageTutorial;
  GameScenes::AddContent(SceneNames::sLoading, [step](engine::Engine& e) {
    e.Find("GameManagers")->GetComponent<GameSceneManager>()->menuTutorialData = {step};
  });
  ASSERT_TRUE(StartGame());

  const Json expected = {
      // the seeding
      {"GAME-PROGRESS",
       {{"type", "json"},
        {"value",
         {{"openLevel", 0}, {"bossLevelToBeat", 14}, {"levelProgress", {{"0", "None"}}}, {"loseCount", 0},
          {"loseLevelProgress", Json::object()}, {"loseLevelProgresswithHelp", Json::object()}}}}},
      {"CURRENT-BOSS-INDEX", Int(14)},
      {"currencyCoin", Int(10 * 10)},  // 10 base coins at the configured modifier 10
      {"LastCoinModifier", Int(10)},
      {"currencyEnergy", Int(5)},
      {"JokerCar", Int(-1)},
      {"ClownCar", Int(-1)},
      {"PoliceCar", Int(-1)},
      {"TowtruckCar", Int(-1)},
      {"LastVersion41", Bool(true)},
      {"MenuTutorial", {{"type", "json"}, {"value", Json(std::vector{step})}}},
      {"PLAYER-IS-UP-FOR-NEW-ONBOARDING", Bool(true)},
      {"GarageUnlocked", Bool(false)},
      {"DialySpinUnlocked", Bool(false)},
      {"DialySpinTime", Text("READY")},
      {"CURRENT-KEY-ANIMATED", Bool(true)},
      {"ENERGY-INFINITE-TIME", Text("")},
      {"PLAYER-STARTED-THE-GAME", Bool(true)},
      // the common steps
      {"GOLDEN-RESERVE-VALUE", Int(0)},
      {"ASKED-FOR-NOTIFICATION", Bool(true)},
      {"DAY_3_NOTIFICATION", Int(1)},
      {"DAY_7_NOTIFICATION", Int(2)},
      // what the services keep of their own
      {"ENERGY_NOTIFICATION", Int(0)},
      {"DAY_1_NOTIFICATION", Int(0)},
      {"DAILYSPIN_NOTIFICATION", Int(0)},
      {"DAILYREWARD_NOTIFICATION", Int(0)},
      {"FREECOIN_NOTIFICATION", Int(0)},
      {"WATCHED-AD", Bool(false)},
      {"signed", Bool(true)},
  };
  EXPECT_EQ(SavedValues(), expected) << SavedValues().dump(1);

  // Each onboarding event once per attribution service, and nothing else.
  EXPECT_EQ(Sent("attribution", "token"), (std::vector<std::string>{"tok-first", "tok-tutorial"}));
  EXPECT_EQ(Sent("regional", "slug"), (std::vector<std::string>{"slug-first", "slug-tutorial"}));

  EXPECT_EQ(tabs.tabs, std::vector<Tabs>{Tabs::Garage});
  EXPECT_EQ(tabs.animations, std::vector<bool>{false});
  EXPECT_EQ(engine->activeSceneName(), SceneNames::sMainMenu);
  EXPECT_EQ(Scene().activeScene, GameSceneManager::Scenes::menu);
  EXPECT_EQ(engine->Find("StartGameLoadingScreen"), nullptr);  // gone once the tab opened
  EXPECT_NE(engine->Find("OnlineServices"), nullptr);         // the back-end client stays
  EXPECT_EQ(http->RequestsTo("/v0/api/player/signup/").size(), 1u);
  EXPECT_EQ(http->RequestsTo("/v0/api/common/configuration/").size(), 1u);
  EXPECT_EQ(platform->notifications->permissionRequests(), 1);
}

TEST_F(StartUpTest, AReturningPlayerRenewsTheTokensGetsTheSaveRepairedAndTheProgressLoaded) {
  ASSERT_TRUE(StartGame());
  const std::vector<Ulvren::TutorialMenuData> savedSteps{{"N", 3, true, false, 1, true, Ulvren::MenuTutorialPlayable::DailySpin, false}};
  ASSERT_TRUE(StartAgain([&](engine::SaveFile& s) {
    SetOpenLevel(s, 12);
    s.DeleteKey("GarageUnlocked");
    s.DeleteKey("DialySpinTime");
    s.SetRecord("MenuTutorial", savedSteps);
  }));

  // The tokens are renewed with the stored refresh token; nobody signs up again.
  ASSERT_EQ(http->RequestsTo("/v0/api/player/token/refresh/").size(), 1u);
  EXPECT_NE(http->RequestsTo("/v0/api/player/token/refresh/")[0].body.find("refresh-1"), std::string::npos);
  EXPECT_TRUE(http->RequestsTo("/v0/api/player/signup/").empty());
  EXPECT_EQ(platform->secureStore->Get("access"), "access-2");
  EXPECT_EQ(platform->secureStore->Get("refresh"), "refresh-2");

  // Missing keys are back with their defaults; the Joker opens below level 12.
  EXPECT_EQ(save().GetBool("GarageUnlocked").value, false);
  EXPECT_EQ(save().GetString("DialySpinTime").value, "READY");
  EXPECT_EQ(save().GetInt("JokerCar").value, 0);
  EXPECT_EQ(save().GetInt("ClownCar").value, -1);
  // Nothing is seeded again.
  EXPECT_EQ(save().GetInt("currencyCoin").value, 100);
  EXPECT_EQ(Sent("attribution", "token"), std::vector<std::string>{"tok-open"});
  EXPECT_EQ(Sent("regional", "slug"), std::vector<std::string>{"slug-open"});

  EXPECT_EQ(Scene().menuTutorialData, savedSteps);
  EXPECT_EQ(Scene().currentOpenLevel, 12);
  EXPECT_EQ(tabs.tabs, std::vector<Tabs>{Tabs::CampaignMap});

  // Without "signed" the player signs up again instead; without a saved menu tutorial there is none.
  ASSERT_TRUE(StartAgain([](engine::SaveFile& s) {
    s.DeleteKey("signed");
    s.DeleteKey("MenuTutorial");
  }));
  EXPECT_EQ(http->RequestsTo("/v0/api/player/signup/").size(), 1u);
  EXPECT_TRUE(http->RequestsTo("/v0/api/player/token/refresh/").empty());
  EXPECT_TRUE(Scene().menuTutorialData.empty());
}

TEST_F(StartUpTest, TheGoldenReserveIsSeededOnceFromTheOpenLevel) {
  ASSERT_TRUE(StartGame());
  EXPECT_EQ(save().GetInt(GoldenReserveManager::s_goldenReserveValue).value, 0);  // a new player
  struct Case {
    int openLevel;
    std::optional<int> stored;  // none: a player from a version without the reserve
    int expected;
  };
  for (Case c : {Case{20, std::nullopt, 60}, Case{40, std::nullopt, 90}, Case{20, 33, 33}, Case{0, std::nullopt, 0}}) {
    SCOPED_TRACE(c.openLevel);
    ASSERT_TRUE(StartAgain([&](engine::SaveFile& s) {
      SetOpenLevel(s, c.openLevel);
      if (c.stored) s.SetInt(GoldenReserveManager::s_goldenReserveValue, *c.stored);
      else s.DeleteKey(GoldenReserveManager::s_goldenReserveValue);
    }));
    EXPECT_EQ(save().GetInt(GoldenReserveManager::s_goldenReserveValue).value, c.expected);
  }
}

TEST_F(StartUpTest, NotificationPermissionIsAskedOnceAndOnlyFromAndroid13) {
  struct Case {
    const char* release;
    int requests;
  };
  for (Case c : {Case{"12", 0}, Case{"8.1.0", 0}, Case{"13", 1}, Case{"14", 1}, Case{"", 0}}) {
    SCOPED_TRACE(c.release);
    settings["device"]["osRelease"] = c.release;
    if (engine) save().DeleteKey(StartGameLoadingScreen::askedForNotificationKey);
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(platform->notifications->permissionRequests(), c.requests);
    EXPECT_EQ(save().GetBool(StartGameLoadingScreen::askedForNotificationKey).value, true);
    // The next start asks nothing.
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(platform->notifications->permissionRequests(), 0);
  }
}

// An error the game catches and reports (the level builder's, say) reaches game analytics in a
// started game, without any test installing a sender of its own.
TEST_F(StartUpTest, CaughtErrorsReachGameAnalyticsOnceTheGameHasStarted) {
  ASSERT_TRUE(StartGame());
  Ulvren::DebuggingFunctions::TempSendAnalyticsInfo("LoadLevel: the board could not be laid");
  std::vector<engine::AnalyticsRecord> errors = platform->analyticsRecorder->Of("gameAnalytics", "error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].data["severity"], "Info");
  EXPECT_EQ(errors[0].data["message"], "LoadLevel: the board could not be laid");
}

TEST_F(StartUpTest, TheFirstTabIsTheGarageBelowLevel5AndTheMapFromThere) {
  ASSERT_TRUE(StartGame());
  struct Case {
    int openLevel;
    Tabs tab;
  };
  for (Case c : {Case{0, Tabs::Garage}, Case{4, Tabs::Garage}, Case{5, Tabs::CampaignMap}, Case{30, Tabs::CampaignMap}}) {
    SCOPED_TRACE(c.openLevel);
    ASSERT_TRUE(StartAgain([&](engine::SaveFile& s) { SetOpenLevel(s, c.openLevel); }));
    EXPECT_EQ(tabs.tabs, std::vector<Tabs>{c.tab});
    EXPECT_EQ(tabs.animations, std::vector<bool>{false});
  }
}

// The first start seeds every value of the new player in one write, with the mark that the
// player has started.
TEST_F(StartUpTest, TheFirstStartSeedsInOneWrite) {
  auto recording = std::make_shared<testsupport::CountingWriter>();
  saveWriter = recording;
  ASSERT_TRUE(StartGame());
  ASSERT_TRUE(save().Flush());
  const std::vector<std::string>& writes = recording->contentsOfWrites;
  auto first = std::find_if(writes.begin(), writes.end(),
                            [](const std::string& w) { return w.find("\"currencyCoin\"") != std::string::npos; });
  ASSERT_NE(first, writes.end());
  for (const char* key : {"currencyEnergy", "JokerCar", "TowtruckCar", "GAME-PROGRESS", "CURRENT-BOSS-INDEX",
                          "MenuTutorial", "PLAYER-IS-UP-FOR-NEW-ONBOARDING", "GarageUnlocked", "ENERGY-INFINITE-TIME",
                          "PLAYER-STARTED-THE-GAME"})
    EXPECT_NE(first->find("\"" + std::string(key) + "\""), std::string::npos) << key;
  // Nothing of the seeding was written before it.
  for (auto it = writes.begin(); it != first; ++it) EXPECT_EQ(it->find("\"JokerCar\""), std::string::npos);
}

// A seeding whose write the disk refuses (a full disk) stays in memory and is written by the
// retry, once: the next start finds the new player's values as seeded, not seeded again.
TEST_F(StartUpTest, ASeedingWhoseWriteFailsLandsOnTheRetryWithoutDoubling) {
  // The seeding is one write, whichever of its keys the failing write is looked for by.
  for (const char* key : {"currencyCoin", "JokerCar", "MenuTutorial", "PLAYER-STARTED-THE-GAME"}) {
    SCOPED_TRACE(key);
    EndRun();
    std::filesystem::remove(engine::SaveFile::DefaultPath());
    log.sink().Clear();
    saveWriter = std::make_shared<FailWriteOf>(key, 0);
    ASSERT_TRUE(StartGame());
    EXPECT_TRUE(save().HasKey(StartGameLoadingScreen::playerStartedKey));
    // The one failure may come while the first Flush waits; the next one retries at once.
    ASSERT_TRUE(save().Flush() || save().Flush());
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "save file: could not write"));
    {
      engine::SaveFile onDisk(engine::SaveFile::DefaultPath());
      for (const char* seeded : {"currencyCoin", "JokerCar", "MenuTutorial", "PLAYER-IS-UP-FOR-NEW-ONBOARDING"})
        EXPECT_TRUE(onDisk.HasKey(seeded)) << seeded;
    }

    saveWriter.reset();
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(save().GetBool(StartGameLoadingScreen::playerStartedKey).value, true);
    EXPECT_EQ(save().GetInt("currencyCoin").value, 100);
    EXPECT_EQ(save().GetInt("currencyEnergy").value, 5);
    for (const char* car : {"JokerCar", "ClownCar", "PoliceCar", "TowtruckCar"}) EXPECT_EQ(save().GetInt(car).value, -1) << car;
    EXPECT_EQ(save().GetBool("PLAYER-IS-UP-FOR-NEW-ONBOARDING").value, true);
    EXPECT_EQ(save().GetBool("GarageUnlocked").value, false);
    EXPECT_EQ(save().GetInt("CURRENT-BOSS-INDEX").value, 14);
    EXPECT_EQ(Sent("attribution", "token"), (std::vector<std::string>{"tok-open"}));  // a returning start
  }
}

TEST_F(StartUpTest, ServicesAreRegisteredInOrderAndOnlyBazaarAndMyketHaveAPurchaseService) {
  struct PurchaseService : IService {};
  struct Case {
    Ulvren::Market market;
    bool purchases;
  };
  for (Case c : {Case{Ulvren::Market::Bazaar, true}, Case{Ulvren::Market::Myket, true},
                 Case{Ulvren::Market::HillaPay, false}, Case{Ulvren::Market::ZarinPal, false}}) {
    SCOPED_TRACE(Ulvren::EnumToText(c.market));
    std::vector<Ulvren::Market> asked;
    bool othersFirst = false;
    auto install = [&] {
      StartGameLoadingScreen::SetPurchaseServiceFactory([&](Ulvren::Market market) -> std::shared_ptr<IService> {
        asked.push_back(market);
        othersFirst = ServiceLocator::TryFind<NotificationManager>() && ServiceLocator::TryFind<AndroidVersionManager>() &&
                      ServiceLocator::TryFind<GoldenReserveManager>() && ServiceLocator::TryFind<ServerConnection>() &&
                      ServiceLocator::TryFind<TimeManager>() && ServiceLocator::TryFind<StatManager>() &&
                      ServiceLocator::TryFind<WinStreakManager>() && ServiceLocator::TryFind<LuckyBonusManager>();
        return std::make_shared<PurchaseService>();
      });
    };
    GameScenes::AddContent(SceneNames::sLoading, [&, market = c.market](engine::Engine& e) {
      e.Find("GameManagers")->GetComponent<GameSceneManager>()->gameData.market = market;
      install();  // after the reset of the run
    });
    ASSERT_TRUE(StartGame());
    GameScenes::ClearContent();
    EXPECT_EQ(asked, c.purchases ? std::vector<Ulvren::Market>{c.market} : std::vector<Ulvren::Market>{});
    EXPECT_EQ(othersFirst, c.purchases);
    EXPECT_EQ(ServiceLocator::TryFind<PurchaseService>() != nullptr, c.purchases);
    GoldenReserveManager* reserve = ServiceLocator::TryFind<GoldenReserveManager>();
    ASSERT_NE(reserve, nullptr);
    EXPECT_EQ(reserve->LowerLimit(), 60);
    EXPECT_EQ(reserve->UpperLimit(), 90);
  }
}

}  // namespace

namespace {

TEST_F(StartUpTest, TheBuildsStoreGetsThePurchaseServiceAndTheAdManagerIsThere) {
  struct Case {
    Ulvren::Market market;
    bool purchases;
  };
  for (Case c : {Case{Ulvren::Market::Bazaar, true}, Case{Ulvren::Market::Myket, true},
                 Case{Ulvren::Market::HillaPay, false}, Case{Ulvren::Market::ZarinPal, false}}) {
    SCOPED_TRACE(Ulvren::EnumToText(c.market));
    GameScenes::AddContent(SceneNames::sLoading, [market = c.market](engine::Engine& e) {
      e.Find("GameManagers")->GetComponent<GameSceneManager>()->gameData.market = market;
    });
    ASSERT_TRUE(StartGame());
    GameScenes::ClearContent();
    IAPManager* iap = ServiceLocator::TryFind<IAPManager>();
    EXPECT_EQ(iap != nullptr, c.purchases);
    if (iap != nullptr) {
      EXPECT_EQ(iap->market, c.market);
      const auto& store = c.market == Ulvren::Market::Bazaar ? platform->bazaarStore : platform->myketStore;
      EXPECT_TRUE(store->initialized());
    }
    EXPECT_NE(AdManager::Instance(), nullptr);
    EXPECT_NE(EnergyAdManager::Instance(), nullptr);
    EXPECT_NE(LoadLevelAd::Instance(), nullptr);
  }
}

TEST_F(StartUpTest, EveryKeyTheGameSavesIsInItsTableOfSaveKeys) {
  ASSERT_TRUE(StartGame());
  ASSERT_TRUE(StartGame());  // a returning player too
  const nlohmann::json values = SavedValues();
  ASSERT_FALSE(values.empty());
  for (const auto& [key, value] : values.items()) EXPECT_TRUE(Ulvren::IsGameSaveKey(key)) << key;
  for (const char* oneTime : {"SpecialDeal", "WelcomePack"}) EXPECT_FALSE(Ulvren::IsGameSaveKey(oneTime)) << oneTime;
}

}  // namespace

// A purchase an earlier run verified but did not pay is paid at start-up into the balance the
// player has, not over it: start-up settles purchases only once every owner has loaded.
TEST_F(StartUpTest, APurchaseVerifiedInAnEarlierRunIsPaidOntoTheLoadedBalance) {
  ASSERT_TRUE(StartGame());
  EndRun();
  {
    engine::SaveFile saved(engine::SaveFile::DefaultPath());
    ASSERT_TRUE(saved.SetInt("currencyCoin", 5000));
    Ulvren::BundleData bundle;
    bundle.productId = "com.kavonel.zurazor.coin-1";
    // A package: 100 base coins (× 10: 1000), 2 Jokers (locked: 3 are added), 60 minutes of
    // infinite hearts.
    bundle.rewards = {Ulvren::BundleReward{Ulvren::BundleRewardType::Coin, 100},
                      Ulvren::BundleReward{Ulvren::BundleRewardType::Joker, 2},
                      Ulvren::BundleReward{Ulvren::BundleRewardType::InfiniteEnergy, 60}};
    const nlohmann::json record = {{"sku", bundle.productId}, {"token", "token-1"}, {"stage", "verified"},
                                   {"bundle", Ulvren::ToJsonValue(bundle)}, {"level", "3"}};
    ASSERT_TRUE(engine::SecureStore().Set(IAPManager::kUnsettledKey, nlohmann::json::array({record}).dump()));
  }
  ASSERT_TRUE(StartGame());
  EXPECT_EQ(save().GetInt("currencyCoin").value, 6000);
  EXPECT_EQ(save().GetInt("JokerCar").value, 2);
  const engine::SaveRead<engine::DateTime> infinite = save().GetDate("ENERGY-INFINITE-TIME");
  ASSERT_TRUE(infinite.ok());
  EXPECT_TRUE(save().IsApplied(IAPManager::GrantKey("token-1")));

  // The next start pays nothing more.
  ASSERT_TRUE(StartGame());
  EXPECT_EQ(save().GetInt("currencyCoin").value, 6000);
  EXPECT_EQ(save().GetInt("JokerCar").value, 2);
  EXPECT_EQ(save().GetDate("ENERGY-INFINITE-TIME").value.ToIso8601(), infinite.value.ToIso8601());
}
