// The level finish with the real progress owners: the analytics keys of a win and a loss, the win
// streak, the rewards of winning the newest level, stars and the next level only when the stars
// improve (a win at 0 stars records nothing), the loss counters and the one-second wait of a
// loss.

#include "puzzle/level/LevelSettings.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/currency/CoinManager.h"
#include "foundation/currency/GarageCurrencyManager.h"
#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/data_managers/DataManager.h"
#include "foundation/data_managers/LevelDataManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "menu/StatManager.h"
#include "menu/WinStreakManager.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Engine.h"
#include "engine/storage/Storage.h"
#include "support/FailingNthWrite.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Compilation = Ulvren::GameProgressData::Compilation;

// Keeps what the level finish reports as lines of text in the order of the calls, and sends
// nothing on. A tracked event is stored as its bare name while the other kinds get a leading word,
// so one comparison of `sent` checks content, kind and order together. Win() and Lose() clear the
// list first, so it holds the latest finish alone.
class FinishAnalytics : public AnalyticsEventManager {
 public:
  void TrackEvent(const std::string& name) override { sent.push_back(name); }
  void SendDesignEvent(const std::string& c1, const std::string& c2, const std::string& c3, const std::string& c4,
                       const std::string& c5) override {
    sent.push_back("design " + c1 + "|" + c2 + "|" + c3 + "|" + c4 + "|" + c5);
  }
  void SendProgressionFinish(bool win, int level) override {
    sent.push_back(fmt::format("progression {} {}", win ? "complete" : "fail", level));
  }
  void SendResourceEvent(bool source, ResourceType type, float amount, const std::string& reason) override {
    sent.push_back(fmt::format("resource {} {} {} {}", source, static_cast<int>(type), amount, reason));
  }
  std::vector<std::string> sent;
};

// The level screen's part: the stars of the score bar, and what it is told.
struct Screen {
  int stars = 0;
  std::vector<std::string> told;
  int Stars() { return stars; }
  void Panels(bool won, Ulvren::LevelDoneAction action) { told.push_back(fmt::format("panels {} {}", won, static_cast<int>(action))); }
  void Rescue() { told.push_back("rescue"); }
  void Sound(const std::string& name) { told.push_back("sound " + name); }
  void Ribbon(const std::string& trigger) { told.push_back("ribbon " + trigger); }
};

// Joins the real managers for progress, coins, wrenches and win streak to one LevelStateManager,
// with recorders in place of the analytics and the screen. Win() and Lose() take the finish state
// through a whole finish, and the tests then ask the managers what changed. Level indices count
// from 0, while analytics and the loss counters use the level number, which is one higher: index 3
// is level 4.
class FinishStateTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    // Broker and locator are global, so anything an earlier test left behind has to go before the
    // managers are added and the screen subscribes.
    EventBroker::ResetAllForTests();
    ServiceLocator::Clear();
    ServiceLocator::Init();
    ServiceLocator::Register(stats);
    ServiceLocator::Register(std::make_shared<WinStreakManager>());
    ServiceLocator::Register(reserve);
    engine::Object& managers = eng.CreateObject("Managers");
    managers.AddComponent<DataManager>();
    scenes = &managers.AddComponent<GameSceneManager>();
    scenes->gameData.coinModifier = 1;
    analytics = &managers.AddComponent<FinishAnalytics>();
    managers.AddComponent<LevelDataManager>();
    managers.AddComponent<GarageCurrencyManager>();
    managers.AddComponent<CoinManager>();
    level = &eng.CreateObject("Level State Manager").AddComponent<LevelStateManager>();
    level->garageCurrencyGain = 5;
    // The record is shared with the level, so a test can change its done event later without
    // setting it again.
    record = std::make_shared<LevelSettings>();
    level->currentLevelSetting = record;
    EventBroker::getScoreStars.Subscribe(&screen, &Screen::Stars);
    EventBroker::WinOrLosePanels.Subscribe(&screen, &Screen::Panels);
    EventBroker::ShowNoMoreMovesPanel.Subscribe(&screen, &Screen::Rescue);
    EventBroker::PlaySound.Subscribe(&screen, &Screen::Sound);
    EventBroker::ShowLevelIntroAndOutro.Subscribe(&screen, &Screen::Ribbon);
    eng.Step(kFrame);
  }
  void TearDown() override {
    // Runs before the members are destroyed, so the broker lets go of `screen` while it still
    // exists.
    EventBroker::ResetAllForTests();
    ServiceLocator::Clear();
  }

  // The player's progress: the open level and the stars of earlier levels.
  void Progress(int open, const std::map<int, Compilation>& stars = {}) {
    // `open` is the newest level's index. Stars given here are set directly, without a win and its
    // rewards.
    EventBroker::CallSetOpenLevelAtIndex(open);
    for (const auto& [index, got] : stars) EventBroker::CallSetDoneLevelAtIndex(index, got);
  }
  void Win(int index, int stars) {
    scenes->currentLevel = index;
    screen.stars = stars;
    analytics->sent.clear();
    screen.told.clear();
    level->finishState.finishState = FinishState::FinishStates::Win;
    level->GoToState(&level->finishState, nullptr);
    // The whole win is handled inside this call, so a test can read the results without stepping
    // the engine.
    EventBroker::CallOnCarToScoreAnimationEnd();  // the moves left are score now
  }
  void Lose(int index) {
    scenes->currentLevel = index;
    analytics->sent.clear();
    screen.told.clear();
    level->finishState.finishState = FinishState::FinishStates::Lose;
    level->GoToState(&level->finishState, nullptr);
    // Goes past the one-second wait, so the loss has been counted and reported when Lose returns.
    eng.StepSeconds(1.1);
  }
  Compilation Stars(int index) { return EventBroker::CallReturnLevelCompilation(index); }
  int Wrenches() { return EventBroker::CallGetGarageCurrencyRequest(); }
  // Takes the level number, not the index, so Lose(3) is read back with LossCounts(4). The first
  // value counts losses, the second those without help.
  std::pair<int, int> LossCounts(int number) {
    return {EventBroker::CallGetLevelLoseCount(number), EventBroker::CallGetLevelLoseWithOutHelpCount(number)};
  }

  // Declared first so that it is destroyed last: the engine and its managers still have their
  // storage while they go down.
  engine::ScopedStorage storage;
  engine::Engine eng;
  std::shared_ptr<StatManager> stats = std::make_shared<StatManager>();
  std::shared_ptr<GoldenReserveManager> reserve = std::make_shared<GoldenReserveManager>();
  GameSceneManager* scenes = nullptr;
  FinishAnalytics* analytics = nullptr;
  LevelStateManager* level = nullptr;
  std::shared_ptr<LevelSettings> record;
  Screen screen;
};

TEST_F(FinishStateTest, AWinReportsTheLevelNumberWithTwoDigitsAndItsDoneEvent) {
  struct Case {
    int index;
    std::string doneEvent;
    std::vector<std::string> sent;
  };
  // The number is index + 1, padded to at least two digits: 4 gives 05, 124 gives 125. In the last
  // case the record's done event goes out between the progression and the win event, as a design
  // event and by name, so tutorial_match_01 appears twice by name.
  const Case cases[] = {
      {4, "", {"progression complete 5", "win_match_05", "tutorial_match_05"}},
      {11, "", {"progression complete 12", "win_match_12", "tutorial_match_12"}},
      {124, "", {"progression complete 125", "win_match_125", "tutorial_match_125"}},
      {0, "tutorial_match_01",
       {"progression complete 1", "design newonboarding|puzzle|tutorial_match_01||", "tutorial_match_01",
        "win_match_01", "tutorial_match_01"}},
  };
  // Index 200 is the open level and each level played here already has its star, so no reward adds
  // a resource line to the list.
  Progress(200, {{4, Compilation::StarX1}, {11, Compilation::StarX1}, {124, Compilation::StarX1}, {0, Compilation::StarX1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    record->levelDoneEvent = c.doneEvent;
    Win(c.index, 1);
    EXPECT_EQ(analytics->sent, c.sent);  // an old level: no rewards
  }
}

TEST_F(FinishStateTest, TheWinWaitsForTheMovesLeftToBecomeScoreAndIsHandledOnce) {
  Progress(2);
  scenes->currentLevel = 2;
  screen.stars = 2;
  level->finishState.finishState = FinishState::FinishStates::Win;
  level->GoToState(&level->finishState, nullptr);
  EXPECT_EQ(screen.told, std::vector<std::string>{"ribbon Win"});
  // Time alone does not finish the win: after two seconds nothing is recorded, and only the event
  // below moves it on.
  eng.StepSeconds(2.0);
  EXPECT_EQ(Stars(2), Compilation::None);

  EventBroker::CallOnCarToScoreAnimationEnd();
  // The event is raised twice; a second handling would add a second panel and bring the wrenches
  // to 10.
  EventBroker::CallOnCarToScoreAnimationEnd();
  EXPECT_EQ(screen.told, (std::vector<std::string>{"ribbon Win", "panels true 3"}));
  EXPECT_EQ(Stars(2), Compilation::StarX2);
  EXPECT_EQ(Wrenches(), 5);
}

struct StarsCase {
  const char* name;
  int open, index;
  Compilation before;
  int stars;
  int openAfter;
  Compilation after;
  bool rewarded;
};

class WinStarsTest : public FinishStateTest, public ::testing::WithParamInterface<StarsCase> {};

TEST_P(WinStarsTest, TheNewestLevelIsRewardedAndOnlyBetterStarsAreRecorded) {
  const StarsCase& c = GetParam();
  Progress(c.open, {{c.index, c.before}});
  Win(c.index, c.stars);
  EXPECT_EQ(EventBroker::CallReturnOpenLevel(), c.openAfter);
  EXPECT_EQ(scenes->currentOpenLevel, c.openAfter);
  EXPECT_EQ(Stars(c.index), c.after);
  EXPECT_EQ(Wrenches(), c.rewarded ? 5 : 0);
  EXPECT_EQ(reserve->GetGoldenReserveValue(), c.rewarded ? 3 : 0);
  // The 5 is the wrench gain set in SetUp. Counting this one line, rather than comparing the whole
  // list, keeps the win's other events out of the check.
  const std::string resource = "resource true 6 5 WinningReward";
  EXPECT_EQ(std::count(analytics->sent.begin(), analytics->sent.end(), resource), c.rewarded ? 1 : 0);
}

// The first two cases win the same newest level with 2 and 0 stars: both are rewarded, but only
// the first opens index 4 and stores stars. The three replays are of index 3 with index 6 open,
// and only the one going from 1 star to 3 changes the record.
INSTANTIATE_TEST_SUITE_P(
    FinishStateTest, WinStarsTest,
    ::testing::Values(StarsCase{"NewestLevelFirstStars", 3, 3, Compilation::None, 2, 4, Compilation::StarX2, true},
                      // Intended: a win below the score bar's first third leaves the progress as it was.
                      StarsCase{"NewestLevelAtZeroStars", 3, 3, Compilation::None, 0, 3, Compilation::None, true},
                      StarsCase{"ReplayWithMoreStars", 6, 3, Compilation::StarX1, 3, 6, Compilation::StarX3, false},
                      StarsCase{"ReplayWithFewerStars", 6, 3, Compilation::StarX3, 1, 6, Compilation::StarX3, false},
                      StarsCase{"ReplayWithTheSameStars", 6, 3, Compilation::StarX2, 2, 6, Compilation::StarX2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinishStateTest, OnlyANewestLevelFromTheStreaksFirstLevelOnCountsTowardTheWinStreak) {
  struct Case {
    const char* name;
    int open, index;
    int streakWins;
  };
  // Index 49, level 50, is the first that counts. Level 51 appears twice: with index 70 open it is
  // a replay and adds nothing, with index 50 open it is the newest and adds 1, even though the
  // earlier case already gave it a star.
  const Case cases[] = {
      {"newest level 49", 48, 48, 0},
      {"newest level 50", 49, 49, 1},
      {"older level 51", 70, 50, 0},
      {"newest level 51", 50, 50, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = stats->LoadStat(WinStreakStats::WinsForWinStreak);
    Progress(c.open);
    Win(c.index, 1);
    EXPECT_EQ(stats->LoadStat(WinStreakStats::WinsForWinStreak) - before, c.streakWins);
  }
}

// Everything a win pays lands in one write with the win: the wrenches, the golden-reserve coins,
// the star coins, the streak, the stars and the open level, and the record that they were paid.
TEST_F(FinishStateTest, AWinIsSavedWithEverythingItPaysInOneWrite) {
  scenes->gameData.coinModifier = 1000;
  Progress(3);
  const int coins = EventBroker::CallGetCoinRequest();
  // With 0 no write fails and the writer only counts attempts. It is installed after Progress, so
  // that setting up the level is not counted as part of the win.
  auto writes = std::make_shared<testsupport::FailingNthWrite>(0);
  engine::Storage::Save().SetWriter(writes);
  Win(3, 2);
  EXPECT_EQ(writes->attempts(), 1);
  const WinPayout& paid = level->finishState.payout();
  EXPECT_TRUE(paid.saved);
  EXPECT_TRUE(paid.firstWin);
  EXPECT_EQ(paid.wrenches, 5);
  EXPECT_EQ(paid.reserveCoins, 3);
  EXPECT_EQ(paid.starCoins, 500);  // 0.2 + 0.3 at 1000
  EXPECT_EQ(paid.coinsBefore, coins);

  storage.Reopen();  // as the next start finds the file
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), coins + 500);
  EXPECT_EQ(Wrenches(), 5);
  EXPECT_EQ(reserve->GetGoldenReserveValue(), 3);
  EXPECT_EQ(engine::Storage::Save().GetInt(FinishState::rewardedLevelKey).valueOr(-1), 3);
  EXPECT_EQ(engine::Storage::Save().GetJson("GAME-PROGRESS").value.dump().find("\"openLevel\":4") != std::string::npos, true);
}

TEST_F(FinishStateTest, AWinWhoseWriteFailsPaysNothingAndTheNextWinPaysOnce) {
  scenes->gameData.coinModifier = 1000;
  Progress(3);
  const int coins = EventBroker::CallGetCoinRequest();
  // The first write from here on fails, which is the one the win makes; coins, wrenches, reserve,
  // stars and open level then all keep their earlier values.
  engine::Storage::Save().SetWriter(std::make_shared<testsupport::FailingNthWrite>(1));
  Win(3, 2);
  EXPECT_FALSE(level->finishState.payout().saved);
  EXPECT_EQ(level->finishState.payout().starCoins, 0) << "the panel shows nothing as paid";
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), coins);
  EXPECT_EQ(Wrenches(), 0);
  EXPECT_EQ(reserve->GetGoldenReserveValue(), 0);
  EXPECT_EQ(Stars(3), Compilation::None);
  EXPECT_EQ(EventBroker::CallReturnOpenLevel(), 3);

  engine::Storage::Save().SetWriter(nullptr);
  // The level is still unpaid, so the first of these wins pays in full. The second has the same 2
  // stars and adds nothing: 500 coins in total, not 1000.
  Win(3, 2);
  Win(3, 2);
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), coins + 500);
  EXPECT_EQ(Wrenches(), 5);
  EXPECT_EQ(reserve->GetGoldenReserveValue(), 3);
  EXPECT_EQ(Stars(3), Compilation::StarX2);
}

// A win at 0 stars records no stars and opens nothing, so the level stays the open one: its
// replays pay neither the first win's rewards nor the streak again; better stars later pay only
// their star coins.
TEST_F(FinishStateTest, ZeroStarReplaysOfTheOpenLevelPayTheFirstWinsRewardsOnce) {
  scenes->gameData.coinModifier = 1000;
  Progress(60);
  const int coins = EventBroker::CallGetCoinRequest();
  const int streak = stats->LoadStat(WinStreakStats::WinsForWinStreak);
  Win(60, 0);
  Win(60, 0);
  Win(60, 0);
  EXPECT_EQ(Wrenches(), 5);
  EXPECT_EQ(reserve->GetGoldenReserveValue(), 3);
  EXPECT_EQ(stats->LoadStat(WinStreakStats::WinsForWinStreak) - streak, 1);
  EXPECT_EQ(Stars(60), Compilation::None);
  EXPECT_EQ(EventBroker::CallReturnOpenLevel(), 60);
  EXPECT_FALSE(level->finishState.payout().firstWin);

  // Better stars pay (0.2 + 0.3 + 0.5) * 1000 = 1000 coins and open index 61, while wrenches,
  // reserve and streak stay where the first win left them.
  Win(60, 3);
  EXPECT_EQ(Wrenches(), 5);
  EXPECT_EQ(reserve->GetGoldenReserveValue(), 3);
  EXPECT_EQ(stats->LoadStat(WinStreakStats::WinsForWinStreak) - streak, 1);
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), coins + 1000);  // 0.2 + 0.3 + 0.5
  EXPECT_EQ(EventBroker::CallReturnOpenLevel(), 61);
}

TEST_F(FinishStateTest, ALossIsSavedWithBothItsCountersInOneWrite) {
  Progress(3);
  auto writes = std::make_shared<testsupport::FailingNthWrite>(0);
  engine::Storage::Save().SetWriter(writes);
  Lose(3);
  EXPECT_EQ(writes->attempts(), 1) << "a kill between the counters' writes records half a loss";

  // A failed write records neither.
  engine::Storage::Save().SetWriter(std::make_shared<testsupport::FailingNthWrite>(1));
  // This loss would bring the counters to 2 and 2; its one write fails, so the file still holds 1
  // and 1.
  Lose(3);
  storage.Reopen();  // as the next start finds the file
  EXPECT_EQ(LossCounts(4), std::make_pair(1, 1));
}

TEST_F(FinishStateTest, ALossWaitsOneSecondThenOffersTheRescueAndCountsOnlyTheNewestLevel) {
  Progress(3);
  scenes->currentLevel = 3;
  level->finishState.finishState = FinishState::FinishStates::Lose;
  level->GoToState(&level->finishState, nullptr);
  // 0.95 seconds is short of the wait and 1.05 is past it, which pins the delay close to one
  // second.
  eng.StepSeconds(0.95);
  EXPECT_TRUE(screen.told.empty());
  EXPECT_TRUE(analytics->sent.empty());
  eng.StepSeconds(0.1);
  EXPECT_EQ(screen.told, (std::vector<std::string>{"rescue", "sound NO-MORE-MOVES-BANNER"}));
  EXPECT_EQ(analytics->sent, (std::vector<std::string>{"progression fail 4", "lose_match_04"}));
  EXPECT_EQ(LossCounts(4), std::make_pair(1, 1));
  eng.StepSeconds(2.0);
  EXPECT_EQ(screen.told.size(), 2u);  // once per loss

  // The rescue brought more moves and the level is lost again.
  Lose(3);
  EXPECT_EQ(LossCounts(4), std::make_pair(2, 2));
  // An older level's counters stay as they are.
  EventBroker::CallSetLevelLoseCount(2, 4);
  // Index 1 is level 2, whose count was just set to 4, so the check can tell an untouched counter
  // from one that was cleared or raised. The player is still offered the rescue on an older level.
  Lose(1);
  EXPECT_EQ(screen.told, (std::vector<std::string>{"rescue", "sound NO-MORE-MOVES-BANNER"}));
  EXPECT_EQ(LossCounts(2), std::make_pair(4, 0));
  // A win of the newest level clears both.
  Win(3, 1);
  EXPECT_EQ(LossCounts(4), std::make_pair(0, 0));
}

}  // namespace
