/*
 * Plays rewarded ads through AdManager against a scripted ad service and checks, in order, what
 * the game is told. The fixture installs a platform with placement ids, builds the managers, and
 * points the broker events, the daily spin callback and the design events at one shared list of
 * lines. Most checks go through Watch, which scripts an outcome, shows a placement, runs a few
 * frames and hands back the lines. The last test leaves the ads aside and drives the counters
 * directly, moving a manual clock across their locks.
 */
#include "online/AdCounter.h"
#include "online/AdManager.h"
#include "online/AnalyticsEventManager.h"

#include "OnlineTestSupport.h"

#include "foundation/data/GameSaveKeys.h"
#include "foundation/data_managers/DataManager.h"
#include "foundation/scene/GameSceneManager.h"
#include "online/NotificationManager.h"

#include "engine/time/Clock.h"

#include <map>

namespace {

// Each id differs from its placement name, so the destructor can look for leaked ids in the log
// while names such as "coin" may still appear there.
const nlohmann::json kIds = {{"police", "1f0e0c4a-police"},           {"daily-spin", "2a9b7e11-spin"},
                             {"move-before-start", "3c55d0aa-before"}, {"move-after-lose", "4d21f3bb-lose"},
                             {"energy", "5e8a9c22-energy"},            {"coin", "6f3b1d77-coin"}};
constexpr const char* kAppId = "9a1c2e3f-application";

// Everything the ads made the game do, as text, in order.
struct Heard {
  // Tests compare the whole list, so an extra line, a missing one or a changed order fails.
  std::vector<std::string> lines;
  void AdWasntLoaded() { lines.push_back("AdWasntLoaded"); }
  void PoliceAdEnd() { lines.push_back("PoliceAdEnd"); }
  void MoveAdEnd() { lines.push_back("noMoreMoveAdEnd"); }
  void CoinAdEnd() { lines.push_back("CoinAdEnd"); }
  void PoliceAdCancel() { lines.push_back("PoliceAdCancel"); }
  void MovesCancel() { lines.push_back("MovesInGameAdCancel"); }
  void CoinAdCancel() { lines.push_back("CoinAdCancel"); }
  void NoHearts() { lines.push_back("ShowOutOFEnergyPanel"); }
  // The amount goes into the line so that a test sees how many hearts were asked for, not just
  // that a request came.
  Ulvren::CurrencyRespone AddHearts(int amount) {
    lines.push_back(fmt::format("AddEnergyRequest {}", amount));
    return {};
  }
  // Answers ReturnOpenLevel. The expected design events end in 7, one more than this 6.
  int OpenLevel() { return 6; }
};

// Replaces the sending of design events with a line in the same list as the broker events, so a
// test can also check whether the event came before or after the reward.
class DesignEvents : public AnalyticsEventManager {
 public:
  void SendDesignEvent(const std::string& c1, const std::string& c2, const std::string& c3, const std::string& c4,
                       const std::string& c5) override {
    // The pointer is set after AddComponent returns, so an event sent while the component is being
    // added is dropped here.
    if (heard) heard->lines.push_back("design " + DesignEventId(c1, c2, c3, c4, c5));
  }
  Heard* heard = nullptr;
};

class AdManagerTest : public onlinetest::OnlineTest {
 protected:
  // The platform is installed before any manager is created, and the broker subscriptions come
  // last, after one frame has run, so no broker event raised during setup reaches the list.
  AdManagerTest() {
    auto p = onlinetest::MakePlatform({{"ads", {{"appId", kAppId}, {"placements", kIds}}}});
    p->rewardedAds = std::make_shared<engine::RewardedAds>();
    Install(p);
    // A plain pointer into the platform's shared service. A test that installs another platform
    // has to hand the same service over, or Watch would script one that the manager does not use.
    ads = platform->rewardedAds.get();

    engine::Object& managers = engine.CreateObject("Managers");
    managers.AddComponent<DataManager>();
    scene = &managers.AddComponent<GameSceneManager>();
    scene->activeScene = GameSceneManager::Scenes::menu;
    // With an allowance of 3, one rewarded view leaves a count of 1. An allowance of 1 would wrap
    // the count back to 0 and hide the view.
    scene->gameData.energyAdAmount = 3;
    scene->gameData.policeAdAmount = 3;
    scene->gameData.loseLevelAdAmount = 3;
    scene->gameData.loadLevelAdAmount = 3;
    managers.AddComponent<DesignEvents>().heard = &heard;
    engine::Object& object = engine.CreateObject("AdManager");
    manager = &object.AddComponent<AdManager>();
    object.AddComponent<EnergyAdManager>();
    object.AddComponent<PoliceAdManager>();
    object.AddComponent<LoseLevelAd>();
    object.AddComponent<LoadLevelAd>();
    engine.StepFrames(1);

    EventBroker::AdWasntLoaded.Subscribe(&heard, &Heard::AdWasntLoaded);
    EventBroker::PoliceAdEnd.Subscribe(&heard, &Heard::PoliceAdEnd);
    EventBroker::noMoreMoveAdEnd.Subscribe(&heard, &Heard::MoveAdEnd);
    EventBroker::CoinAdEnd.Subscribe(&heard, &Heard::CoinAdEnd);
    EventBroker::PoliceAdCancel.Subscribe(&heard, &Heard::PoliceAdCancel);
    EventBroker::MovesInGameAdCancel.Subscribe(&heard, &Heard::MovesCancel);
    EventBroker::CoinAdCancel.Subscribe(&heard, &Heard::CoinAdCancel);
    EventBroker::ShowOutOFEnergyPanel.Subscribe(&heard, &Heard::NoHearts);
    EventBroker::AddEnergyRequest.Subscribe(&heard, &Heard::AddHearts);
    EventBroker::ReturnOpenLevel.Subscribe(&heard, &Heard::OpenLevel);
    // The callback is static and captures this fixture, so the destructor has to reset it before
    // the fixture goes away.
    AdManager::dailySpinAdWasShown = [this] { heard.lines.push_back("DailySpin::AdWasShown"); };
  }

  // Runs after every test of the fixture, which makes the log check below part of each of them.
  // The captured log is a member and still exists while this body runs.
  ~AdManagerTest() override {
    AdManager::dailySpinAdWasShown = nullptr;
    // Neither the application id nor a placement id reached the log.
    for (const engine::LogLine& line : log->lines()) {
      EXPECT_EQ(line.text.find(kAppId), std::string::npos) << line.text;
      for (const auto& [name, id] : kIds.items()) EXPECT_EQ(line.text.find(id.get<std::string>()), std::string::npos) << line.text;
    }
  }

  // The outcome must be scripted before ShowAd, and the service delivers its close during the
  // frames that follow, so the list is read after stepping. Clearing it first keeps lines of
  // earlier shows out of the result.
  std::vector<std::string> Watch(const std::string& placement,
                                 engine::RewardedAdOutcome outcome = engine::RewardedAdOutcome::Reward) {
    heard.lines.clear();
    ads->ScriptShow(outcome);
    manager->ShowAd(placement);
    engine.StepFrames(3);
    return heard.lines;
  }

  // The fallback of -99 cannot be mistaken for a real count, which stays between 0 and 2 with an
  // allowance of 3.
  int Count(const char* key) { return save().GetInt(key).valueOr(-99); }

  // Time moves when a test advances it, so a lock of a day can run out without waiting.
  engine::ScopedManualClock clock{engine::DateTime::Utc(2026, 3, 1, 12)};
  engine::ScopedLogCapture log;
  engine::RewardedAds* ads = nullptr;
  GameSceneManager* scene = nullptr;
  AdManager* manager = nullptr;
  Heard heard;
};

TEST_F(AdManagerTest, EachPlacementPaysItsRewardOrItsCancel) {
  using O = engine::RewardedAdOutcome;
  struct Case {
    const char* placement;
    O outcome;
    std::vector<std::string> heard;
  };
  // A reward gives a design event and a cancel gives none. The daily spin sends its design event
  // before the callback, while the others pay first. The coin placement reports itself as
  // "free-ad", and an error gives neither reward nor cancel.
  const std::vector<Case> cases = {
      {"daily-spin", O::Reward, {"design Ad:daily-spin:7", "DailySpin::AdWasShown"}},
      {"energy", O::Reward, {"AddEnergyRequest 1", "design Ad:energy:7"}},
      {"police", O::Reward, {"PoliceAdEnd", "design Ad:police:7"}},
      {"move-after-lose", O::Reward, {"noMoreMoveAdEnd", "design Ad:move-after-lose:7"}},
      {"move-before-start", O::Reward, {"ShowOutOFEnergyPanel", "design Ad:move-before-start:7"}},
      {"coin", O::Reward, {"CoinAdEnd", "design Ad:free-ad:7"}},
      {"daily-spin", O::Cancel, {}},
      {"energy", O::Cancel, {}},
      {"police", O::Cancel, {"PoliceAdCancel"}},
      {"move-after-lose", O::Cancel, {"MovesInGameAdCancel"}},
      {"move-before-start", O::Cancel, {}},
      {"coin", O::Cancel, {"CoinAdCancel"}},
      {"coin", O::Error, {}},
  };
  // The cases share one manager and one save, so their counts add up across the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.placement) + (c.outcome == O::Reward ? " reward" : " other"));
    EXPECT_EQ(Watch(c.placement, c.outcome), c.heard);
  }
  // The rewarded views were counted by the placements' counters (the menu's move-before-start
  // view too: the level would have loaded had there been a heart).
  for (const char* key : {"AdCounterHeart", "AdCounterPolice", "AdCounterLoseLevel", "AdCounterLoadLevel"})
    EXPECT_EQ(Count(key), 1) << key;
  // The error names the placement, never its id.
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "placement: coin error: ad failed to show"));
}

TEST_F(AdManagerTest, ASecondAdOfALoadedPlacementStillPaysAndTwoClosesPayOnce) {
  EXPECT_EQ(Watch("energy"), (std::vector<std::string>{"AddEnergyRequest 1", "design Ad:energy:7"}));
  // The reward prepared the next ad; the listener was let go with the dispatch.
  EXPECT_TRUE(ads->IsLoaded(manager->IdOf("energy").value()));
  EXPECT_FALSE(manager->listening);
  EXPECT_EQ(Watch("energy"), (std::vector<std::string>{"AddEnergyRequest 1", "design Ad:energy:7"}));

  // DoubleClose has the service close the same show twice, and the coin reward must still come
  // once.
  EXPECT_EQ(Watch("coin", engine::RewardedAdOutcome::DoubleClose), (std::vector<std::string>{"CoinAdEnd", "design Ad:free-ad:7"}));
  // Closes that reach the manager straight from the service for one show: one reward, no cancel.
  heard.lines.clear();
  // No frame runs after ShowAd, so the hand-made closes arrive before the service's own. The first
  // ends the show with a reward; the repeat must not pay again, and the false one must not add
  // PoliceAdCancel.
  manager->ShowAd("police");
  manager->OnRewardedClosed({manager->IdOf("police").value(), true});
  manager->OnRewardedClosed({manager->IdOf("police").value(), true});
  manager->OnRewardedClosed({manager->IdOf("police").value(), false});
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"PoliceAdEnd", "design Ad:police:7"}));
  engine.StepFrames(3);  // the service's own close of that show finds the show ended
  EXPECT_EQ(heard.lines.size(), 2u);
}

TEST_F(AdManagerTest, UnknownPlacementsPayNothingAndNoInternetTellsTheScreen) {
  EXPECT_TRUE(Watch("not-a-placement").empty());
  EXPECT_TRUE(ads->shown().empty());

  // A show is open here, so the closes below are turned down for their id and not for want of a
  // running show.
  manager->ShowAd("energy");
  heard.lines.clear();
  manager->OnRewardedClosed({"00000000-unknown", true});
  EXPECT_TRUE(heard.lines.empty());
  manager->OnRewardedClosed({"", true});
  EXPECT_TRUE(heard.lines.empty());
  // Lets the open energy show finish before the network goes away, so that its lines do not mix
  // with the offline checks.
  engine.StepFrames(3);

  platform->device->SetInternetReachability(engine::InternetReachability::NotReachable);
  // The service keeps its earlier shows, so the offline check compares with this number instead of
  // zero.
  const size_t shows = ads->shown().size();
  EXPECT_EQ(Watch("energy"), std::vector<std::string>{"AdWasntLoaded"});
  EXPECT_EQ(ads->shown().size(), shows);
  manager->PrepareAd("coin");
  // Had the offline call reached the service, the coin id would be the last one prepared.
  EXPECT_NE(ads->prepared().back(), manager->IdOf("coin").value());
}

TEST_F(AdManagerTest, OneManagerLivesAndAPlacementWithoutAnIdGoesByItsName) {
  engine.CreateObject("Duplicate").AddComponent<AdManager>();
  engine.StepFrames(1);
  EXPECT_EQ(AdManager::Instance(), manager);

  // The destroyed manager is gone after the next frame. Its object also held the four counter
  // components, and they are not added again below.
  engine.Destroy(&manager->gameObject());
  engine.StepFrames(1);
  EXPECT_EQ(AdManager::Instance(), nullptr);
  auto p = onlinetest::MakePlatform({});
  // Keeps the same ad service, so ads still points at the one the new manager shows through.
  p->rewardedAds = platform->rewardedAds;
  Install(p);
  // Watch goes through this pointer, which still refers to the destroyed manager until it is
  // replaced here.
  manager = &engine.CreateObject("AdManager").AddComponent<AdManager>();
  engine.StepFrames(1);
  EXPECT_EQ(manager->IdOf("energy"), "energy");
  EXPECT_EQ(Watch("energy"), (std::vector<std::string>{"AddEnergyRequest 1", "design Ad:energy:7"}));
}

// The counters, by their own keys: allowance 3 from an empty save, allowance 0, an expired lock.
TEST_F(AdManagerTest, EveryCycleAllowsTheAllowanceAndALockRunsADay) {
  // Each cycle makes five checks: three before the views, one right after the third view and one
  // 23.9 hours later. The third view sets the count back to 0 and starts the lock, giving true,
  // true, true, false, false. Another 0.2 hours makes 24.1, past the day, so the next cycle starts
  // open.
  for (const AdCounter::Placement& p : AdCounter::Placements()) {
    SCOPED_TRACE(std::string(p.name));
    std::vector<int> counts;
    std::vector<bool> offered;
    for (int cycle = 0; cycle < 2; ++cycle) {
      for (int view = 0; view < 3; ++view) {
        offered.push_back(AdCounter::Check(p));
        AdCounter::CountAd(p);
        counts.push_back(Count(p.countKey));
      }
      offered.push_back(AdCounter::Check(p));
      clock->Advance(23.9 * 3600);
      offered.push_back(AdCounter::Check(p));
      clock->Advance(0.2 * 3600);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(offered, (std::vector<bool>{true, true, true, false, false, true, true, true, false, false}));
    // The second lock has run out by now, but no check has followed the last advance, so its text
    // is still stored.
    EXPECT_EQ(save().GetString(p.lockKey).value.empty(), false);
    EXPECT_TRUE(Ulvren::IsGameSaveKey(p.countKey));
    EXPECT_TRUE(Ulvren::IsGameSaveKey(p.lockKey));
  }

  // Allowance 0: never offered, nothing written.
  scene->gameData.energyAdAmount = 0;
  // Without this an old lock could explain the false below, and HasKey could not show whether the
  // check wrote one.
  save().DeleteKey("HeartAdTime");
  EXPECT_FALSE(EnergyAdManager::Instance()->CheckHeartAdTime());
  EXPECT_FALSE(save().HasKey("HeartAdTime"));

  // A lock that ended a minute ago is cleared by the check; one that does not read counts as none.
  save().SetDate("PoliceAdTime", clock->UtcNow().AddMinutes(-1));
  EXPECT_TRUE(PoliceAdManager::Instance()->CheckPoliceAdTime());
  EXPECT_EQ(save().GetString("PoliceAdTime").value, "");
  save().SetString("LoselevelAdTime", "not a date");
  EXPECT_TRUE(LoseLevelAd::Instance()->CheckAdTime());
  // Starts the lock directly, without any counted view, and the check must refuse at once.
  LoadLevelAd::Instance()->SetLoadLevelAdTime();
  EXPECT_FALSE(LoadLevelAd::Instance()->CheckLoadLevelAdTime());
}

}  // namespace
