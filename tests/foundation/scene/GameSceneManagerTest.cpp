// Scene flow: level start and restart with their hearts, the return to the menu and its refresh,
// the greeting after a won level, the rate-us throttle, the level-load analytics and loads that
// are asked for while one runs.

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/scene/RunningLevel.h"
#include "foundation/services/ServiceLocator.h"
#include "online/AnalyticsEventManager.h"

#include "engine/time/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Ulvren::CurrencyRespone;

// Overrides two of the sending calls and keeps what they were given, in order, so tests can
// compare names and level numbers.
class RecordingAnalytics : public AnalyticsEventManager {
 public:
  void TrackEvent(const std::string& name) override { events.push_back(name); }
  void SendProgressionStart(int Level) override { progressionStarts.push_back(Level); }
  std::vector<std::string> events;
  std::vector<int> progressionStarts;
};

// Answers the bus as the data owners and the menu would, and writes down every notice it hears.
struct World {
  // These fields are the answers the scene flow gets over the bus; a test changes them before the
  // call it checks.
  int hearts = 5;
  int openLevel = 0;
  int heartsSpent = 0;
  std::vector<std::string> heard;

  int Hearts() { return hearts; }
  CurrencyRespone SpendHeart() {
    // With no heart left the spend is refused and neither counter moves, so heartsSpent counts
    // only the hearts really taken.
    if (hearts < 1) return CurrencyRespone(false, 0, "Not Enough Energy for this Operation");
    --hearts;
    ++heartsSpent;
    return CurrencyRespone(true, hearts);
  }
  int OpenLevel() { return openLevel; }
  // Every index has an entry, with its last flag, the unlock event, off. A test that needs the
  // event sets the level data itself through Won.
  std::optional<Ulvren::LevelData> Level(int index) { return Ulvren::LevelData{"level", index, false, false}; }

  // Each notice is written as its event's name, with the argument after a colon. Tests compare
  // whole lists of these texts, so changing a text or the order of calls breaks them.
  void Note(const std::string& what) { heard.push_back(what); }
  void OutOfHearts() { Note("ShowOutOFEnergyPanel"); }
  void Play(const std::string& name) { Note("PlaySound:" + name); }
  void Stop(const std::string& name) { Note("StopSound:" + name); }
  void Coins() { Note("DisplayCoin"); }
  void Wrenches() { Note("DisplayGarageCurrency"); }
  void Energy() { Note("DisplayEnergy"); }
  void Buttons() { Note("CheckCampaignButtons"); }
  void Scroll(int index) { Note("GetButtonRectAtIndex:" + std::to_string(index)); }
  void Zone(int index) { Note("CheckUnlockZone:" + std::to_string(index)); }
  void LevelPopup(int index) { Note("RequestLevelData:" + std::to_string(index)); }
  void RateUs() { Note("OnShowRateUsPanel"); }
  // The callback is left uncalled; only the tab and whether it was to be animated are recorded.
  void Tab(Ulvren::Tabs tab, const bus::Callback&, bool animation) {
    Note("OnOpenTab:" + Ulvren::EnumToText(tab) + (animation ? ":animated" : ""));
  }
  void FirstMove() { Note("onFirstMoveDone"); }

  // The bus calls back into this object, so it must stay at its address until the fixture's
  // destructor resets the bus.
  void Subscribe() {
    EventBroker::GetEnergyRequest.Subscribe(this, &World::Hearts);
    EventBroker::SubtractEnergyRequest.Subscribe(this, &World::SpendHeart);
    EventBroker::ReturnOpenLevel.Subscribe(this, &World::OpenLevel);
    EventBroker::ReturnLevelDataAtIndex.Subscribe(this, &World::Level);
    EventBroker::ShowOutOFEnergyPanel.Subscribe(this, &World::OutOfHearts);
    EventBroker::PlaySound.Subscribe(this, &World::Play);
    EventBroker::StopSound.Subscribe(this, &World::Stop);
    EventBroker::DisplayCoin.Subscribe(this, &World::Coins);
    EventBroker::DisplayGarageCurrency.Subscribe(this, &World::Wrenches);
    EventBroker::DisplayEnergy.Subscribe(this, &World::Energy);
    EventBroker::CheckCampaignButtons.Subscribe(this, &World::Buttons);
    EventBroker::GetButtonRectAtIndex.Subscribe(this, &World::Scroll);
    EventBroker::CheckUnlockZone.Subscribe(this, &World::Zone);
    EventBroker::RequestLevelData.Subscribe(this, &World::LevelPopup);
    EventBroker::OnShowRateUsPanel.Subscribe(this, &World::RateUs);
    EventBroker::OnOpenTab.Subscribe(this, &World::Tab);
    EventBroker::onFirstMoveDone.Subscribe(this, &World::FirstMove);
  }
  bool Heard(const std::string& what) const { return std::find(heard.begin(), heard.end(), what) != heard.end(); }
};

// The level manager of the running level, as the hooks see it.
struct FakeLevel {
  bool live = false;
  bool firstMoveDone = false;
  // -1 stands for no level built yet. The Game scene's builder sets 0, and the scene flow then
  // hands over the real number, so the three states can be told apart.
  int addedMoves = -1;
  // The pause list hooks are left empty, as these tests open no screens.
  void Install() {
    RunningLevel::Install({.exists = [this] { return live; },
                           .isTutorial = [] { return false; },
                           .addToPauseList = {},
                           .removeFromPauseList = {},
                           .firstMoveDone = [this] { return firstMoveDone; },
                           .setFirstMoveDone = [this](bool done) { firstMoveDone = done; },
                           .setAddedMoves = [this](int moves) { addedMoves = moves; }});
  }
};

class SceneFlowTest : public ::testing::Test {
 protected:
  SceneFlowTest() {
    // The bus, the service locator and the level hooks are global, so whatever an earlier test
    // left there goes before anything subscribes.
    EventBroker::ResetAllForTests();
    ServiceLocator::Clear();
    RunningLevel::Clear();
    // A level scene brings a new level manager; the menu has none.
    eng.RegisterScene("Game", [this](engine::Engine&) {
      // Runs on every load of Game, restarts included. Anything a restarted level should keep,
      // such as the first move, has to be put back by the scene flow after this.
      level.live = true;
      level.firstMoveDone = false;
      level.addedMoves = 0;
    });
    eng.RegisterScene("MainMenu", [this](engine::Engine&) { level.live = false; });
    engine::Object& managers = eng.CreateObject("Managers");
    scene = &managers.AddComponent<GameSceneManager>();
    scene->gameData.coinModifier = 1;
    // Level indices count from 0, so with 60 here the last level has index 59.
    scene->lastLevelIndex = 60;
    analytics = &managers.AddComponent<RecordingAnalytics>();
    world.Subscribe();
    level.Install();
    // Lets the added components start before a test calls them.
    eng.Step(kFrame);
  }
  ~SceneFlowTest() override {
    RunningLevel::Clear();
    EventBroker::ResetAllForTests();
  }

  // Steps until the load that was asked for is done; false when none was started.
  bool FinishLoad() {
    // With ASSERT_TRUE around the call, this also proves that the request before it was accepted
    // and a load began.
    if (!scene->isLoading()) return false;
    // The limit of 60 keeps a load that never ends from hanging the test; the extra frame lets
    // work that follows the load run.
    eng.RunUntil([&] { return !scene->isLoading(); }, 60);
    eng.Step(kFrame);
    return true;
  }
  void Won(int index, bool hasUnlockEvent = false) {
    // Puts the flow in the state of a level just played: its index and its data. No scene is
    // loaded and no heart is spent here.
    scene->currentLevel = index;
    scene->currentLevelData = Ulvren::LevelData{"level", index, false, hasUnlockEvent};
  }

  static constexpr float kFrame = 1.0f / 60.0f;
  // Storage, clock and log are declared before the engine and so outlive it, which keeps them in
  // place while components are torn down.
  engine::ScopedStorage storage;
  // Local time is 210 minutes ahead of UTC, so it is 15:30 here at 12:00 UTC. A time stored in UTC
  // by mistake would show in the offset.
  engine::ScopedManualClock clock{engine::DateTime::Utc(2026, 3, 1, 12), 210};
  engine::ScopedLogCapture log;
  World world;
  FakeLevel level;
  engine::Engine eng;
  GameSceneManager* scene = nullptr;
  RecordingAnalytics* analytics = nullptr;
};

TEST_F(SceneFlowTest, LevelNumbersOfTheLoadAnalyticsHaveAtLeastTwoDigits) {
  struct Case {
    int number;
    const char* text;
  };
  // Below 10 a zero is put in front; longer numbers are kept whole, so 100 does not lose a digit.
  for (Case c : {Case{1, "01"}, Case{9, "09"}, Case{10, "10"}, Case{100, "100"}})
    EXPECT_EQ(GameSceneManager::LevelNumberText(c.number), c.text) << c.number;

  // The index counts from 0 and analytics from 1, so index 4 is reported as 05 in the event name
  // and as 5 in the progression start. The 0 passed next is the number of extra moves, not a
  // level.
  scene->currentLevel = 4;
  scene->LoadGameSceneAt(0);
  EXPECT_TRUE(log->Contains("Corrected index for Analytics: load_match_05"));
  EXPECT_EQ(analytics->events, std::vector<std::string>{"load_match_05"});
  EXPECT_EQ(analytics->progressionStarts, std::vector<int>{5});
}

TEST_F(SceneFlowTest, WithoutHeartsTheLevelStartShowsThePanelAndLoadsNothing) {
  world.hearts = 0;
  scene->LoadGameSceneAt(2);
  EXPECT_FALSE(scene->isLoading());
  eng.StepFrames(10);
  // The panel is the only notice: the menu's music plays on, because the hearts are checked before
  // anything is stopped.
  EXPECT_EQ(world.heard, std::vector<std::string>{"ShowOutOFEnergyPanel"});
  EXPECT_EQ(world.heartsSpent, 0);
  EXPECT_TRUE(analytics->events.empty());
  EXPECT_EQ(level.addedMoves, -1);  // no level was built
}

TEST_F(SceneFlowTest, TheLevelStartStopsTheMenuMusicLoadsTheLevelAndGivesItsExtraMoves) {
  scene->activeScene = GameSceneManager::Scenes::menu;
  scene->LoadGameSceneAt(3);
  // The sounds stop at the request, before the load is finished; the level's own music starts only
  // after it.
  EXPECT_EQ(world.heard, (std::vector<std::string>{"StopSound:menu", "StopSound:CITY-BACKGROUND",
                                                  "StopSound:GARAGE-BACKGROUND", "StopSound:GARAGE-MUSIC"}));
  EXPECT_EQ(scene->activeScene, GameSceneManager::Scenes::menu);  // until the level is there
  ASSERT_TRUE(FinishLoad());
  EXPECT_EQ(eng.activeSceneName(), "Game");
  EXPECT_EQ(scene->activeScene, GameSceneManager::Scenes::Game);
  // The builder set 0 when the scene came up, so a 3 here was handed over afterwards. Given any
  // earlier, it would have been lost.
  EXPECT_EQ(level.addedMoves, 3);
  EXPECT_EQ(world.heard.back(), "PlaySound:game");
  EXPECT_EQ(world.heartsSpent, 0);  // starting a level costs nothing here
}

// A double tap, or any second request while a scene is loading, changes nothing.
TEST_F(SceneFlowTest, ARequestWhileALoadRunsIsIgnored) {
  // Loads through the engine and past the scene flow, which spends no heart and sends no event, so
  // the counts below come from the requests alone.
  eng.LoadScene("Game");
  eng.Step(kFrame);
  scene->activeScene = GameSceneManager::Scenes::Game;
  Won(2);

  // Only this first request is taken. The four after it, one of each kind of load, are refused
  // with a warning each, which makes the 4 counted below.
  scene->RestartLevel();
  scene->RestartLevel();
  scene->LoadGameSceneAt(0);
  scene->LoadMenuScene(2, {});
  scene->GoToNextLevel({});
  EXPECT_EQ(world.heartsSpent, 1);
  EXPECT_EQ(log.sink().Count(engine::LogLevel::Warning), 4u);
  ASSERT_TRUE(FinishLoad());
  EXPECT_EQ(eng.activeSceneName(), "Game");
  // Won(2) set index 2, reported as 03, and it is sent once: a refused request must not reach
  // analytics either.
  EXPECT_EQ(analytics->events, std::vector<std::string>{"load_match_03"});

  // Once the load is done the next request goes through.
  scene->RestartLevel();
  EXPECT_EQ(world.heartsSpent, 2);
  EXPECT_TRUE(FinishLoad());
}

// The level popup's ad in the level scene: the restart it pays for carries its moves.
TEST_F(SceneFlowTest, ARestartWithMovesGivesThemToTheRestartedLevel) {
  eng.LoadScene("Game");
  eng.Step(kFrame);
  scene->activeScene = GameSceneManager::Scenes::Game;
  scene->RestartLevel(3);
  EXPECT_EQ(world.heartsSpent, 1);
  ASSERT_TRUE(FinishLoad());
  // Same path as a level start: the moves arrive after the new level has been built with 0.
  EXPECT_EQ(level.addedMoves, 3);
}

// A restart whose load cannot start costs no heart: the heart pays for the new play only.
TEST_F(SceneFlowTest, ARestartWhoseLoadIsRefusedSpendsNoHeart) {
  eng.LoadScene("Game");
  eng.Step(kFrame);
  Won(2);
  // A scene name that is not registered makes the load fail at once, with no loading phase.
  scene->gameScene = "GameThatIsNotInTheBuild";
  scene->RestartLevel();
  EXPECT_EQ(world.heartsSpent, 0);
  EXPECT_EQ(world.hearts, 5);
  // The refusal must leave the loading flag down, or every later request would be ignored as if a
  // load were running.
  EXPECT_FALSE(scene->isLoading());
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "'GameThatIsNotInTheBuild' is not in the build"));

  scene->gameScene = "Game";
  // The same restart goes through once the scene exists, and takes its one heart only now.
  scene->RestartLevel();
  EXPECT_EQ(world.heartsSpent, 1);
  EXPECT_TRUE(FinishLoad());
}

TEST_F(SceneFlowTest, ARestartAfterTheFirstMoveKeepsTheFirstMoveDone) {
  for (bool firstMove : {false, true}) {
    SCOPED_TRACE(firstMove);
    world.heard.clear();
    eng.LoadScene("Game");
    // Set after the load, since the scene's builder puts it back to false.
    level.firstMoveDone = firstMove;
    scene->RestartLevel();
    ASSERT_TRUE(FinishLoad());
    // The restart built a new level with false, so true here means the flow carried the value
    // over.
    EXPECT_EQ(level.firstMoveDone, firstMove);
    // The new level's listeners are told again only when the move had been made; otherwise the
    // notice would announce a move nobody made.
    EXPECT_EQ(world.Heard("onFirstMoveDone"), firstMove);
    EXPECT_EQ(level.addedMoves, 0);  // a restart gives no extra moves
    EXPECT_FALSE(world.Heard("PlaySound:game"));  // the level music plays on
  }
}

TEST_F(SceneFlowTest, ARestartWithoutAHeartGoesBackToTheMapWithTheOutOfHeartsPanel) {
  // Out of hearts, a restart turns into a return to the menu, so a load still runs and FinishLoad
  // is true.
  world.hearts = 0;
  eng.LoadScene("Game");
  Won(7);
  scene->RestartLevel();
  ASSERT_TRUE(FinishLoad());
  EXPECT_EQ(eng.activeSceneName(), "MainMenu");
  // The order counts: sounds first, then the currency displays, then the map at level 7, and last
  // the panel and the campaign tab, so the panel opens over a map that is already up to date.
  EXPECT_EQ(world.heard, (std::vector<std::string>{"StopSound:game", "PlaySound:menu", "DisplayCoin",
                                                  "DisplayGarageCurrency", "DisplayEnergy", "CheckCampaignButtons",
                                                  "GetButtonRectAtIndex:7", "CheckUnlockZone:7",
                                                  "ShowOutOFEnergyPanel", "OnOpenTab:CampaignMap"}));
  EXPECT_EQ(scene->activeScene, GameSceneManager::Scenes::menu);
  // Cleared only after the refresh, which still needed the level for its zone check of 7 above.
  EXPECT_EQ(scene->currentLevel, 0);
  EXPECT_FALSE(scene->currentLevelData.has_value());
}

TEST_F(SceneFlowTest, AfterAWinTheMenuGreetsWithTheNextLevelTheRateUsPanelOrTheOffer) {
  // Both lists are compared with the won index plus 1: winning index 9 matches 10, and winning
  // index 11 matches 12.
  scene->showRateUsAt = {10};
  scene->showSpecialOfferAt = {12};
  // Fields a case leaves out take these defaults, so a row names only what sets it apart, and an
  // outcome it does not name must not happen.
  struct Case {
    const char* name;
    int won;
    bool unlockEvent = false;
    int openLevelAfter = 0;     // what the progress store answers
    int currentOpenLevel = 0;   // the scene flow's mirror
    std::optional<double> lastRateHoursAgo = std::nullopt;
    bool rated = false;
    // expected
    bool popup = false;
    bool banner = false;
    bool rateUs = false;
    bool offer = false;
  };
  // Plain case: index 2 was won, so the popup asks for level 3 and the banner sounds. A level that
  // opens a feature, an unlock event, the rate-us panel or the offer each take the popup's place.
  // The offer needs the progress store to stand at won plus 1: 12 after index 11 is a first win,
  // 20 is a replay.
  const Case cases[] = {
      {.name = "plain", .won = 2, .openLevelAfter = 3, .currentOpenLevel = 4, .popup = true, .banner = true},
      {.name = "open level 3: no banner", .won = 2, .openLevelAfter = 3, .currentOpenLevel = 3, .popup = true},
      {.name = "daily rewards open at 5", .won = 4, .openLevelAfter = 5},
      {.name = "garage opens at 7", .won = 6},
      {.name = "golden reserve opens at 17", .won = 16},
      {.name = "mini game opens at 22", .won = 21},
      {.name = "win streak opens at 49", .won = 48},
      {.name = "unlock event", .won = 8, .unlockEvent = true},
      {.name = "rate us", .won = 9, .rateUs = true},
      {.name = "rate us asked 2 hours ago", .won = 9, .lastRateHoursAgo = 2, .popup = true, .banner = true},
      {.name = "rate us asked 30 hours ago", .won = 9, .lastRateHoursAgo = 30, .rateUs = true},
      {.name = "already rated", .won = 9, .rated = true, .popup = true, .banner = true},
      {.name = "first win of the offer level", .won = 11, .openLevelAfter = 12, .offer = true},
      {.name = "offer level won again", .won = 11, .openLevelAfter = 20, .popup = true, .banner = true},
      {.name = "the last level", .won = 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both keys outlive a case, and a rate-us time stored by one would silence the panel in the
    // next.
    engine::Storage::Save().DeleteKey(GameSceneManager::rateUsTimeKey);
    engine::Storage::Save().DeleteKey(GameSceneManager::playerRatedKey);
    if (c.lastRateHoursAgo)
      engine::Storage::Save().SetDate(GameSceneManager::rateUsTimeKey,
                                      engine::Clock::Get().LocalNow().AddHours(-*c.lastRateHoursAgo));
    if (c.rated) engine::Storage::Save().SetBool(GameSceneManager::playerRatedKey, true);
    world.openLevel = c.openLevelAfter;
    scene->currentOpenLevel = c.currentOpenLevel;
    // Reset by hand, as a case that sets it would otherwise make the following ones fail.
    scene->showSpecialOffer = false;
    eng.LoadScene("Game");
    Won(c.won, c.unlockEvent);
    // Cleared after the state is set up, so the searches below see only notices of this return to
    // the menu.
    world.heard.clear();
    bool completed = false;
    scene->GoToNextLevel([&] { completed = true; });
    ASSERT_TRUE(FinishLoad());

    // The caller's completion runs whichever greeting was chosen.
    EXPECT_TRUE(completed);
    EXPECT_EQ(eng.activeSceneName(), "MainMenu");
    const int next = c.won + 1;
    EXPECT_EQ(world.Heard("RequestLevelData:" + std::to_string(next)), c.popup);
    // The banner follows the popup except when the flow's own open level is 3, as the second case
    // shows.
    EXPECT_EQ(world.Heard("PlaySound:BANNER-GAME-NEXTLEVEL"), c.banner);
    EXPECT_EQ(world.Heard("OnShowRateUsPanel"), c.rateUs);
    EXPECT_EQ(scene->showSpecialOffer, c.offer);
    // The map scrolls to the next level, or stays at the last one.
    EXPECT_TRUE(world.Heard("GetButtonRectAtIndex:" + std::to_string(c.won == 59 ? 59 : next)));
    // The level is let go in every case, so the next start cannot pick up the won one.
    EXPECT_EQ(scene->currentLevel, 0);
    EXPECT_FALSE(scene->currentLevelData.has_value());
  }
}

TEST_F(SceneFlowTest, WithoutTheWonLevelsDataTheWayOnIsBackToTheMenu) {
  eng.LoadScene("Game");
  scene->currentLevel = 3;
  // Without data the flow cannot tell what follows the won level, so it falls back to a plain
  // return and not to a guess.
  scene->currentLevelData.reset();
  bool completed = false;
  scene->GoToNextLevel([&] { completed = true; });
  ASSERT_TRUE(FinishLoad());
  EXPECT_EQ(eng.activeSceneName(), "MainMenu");
  EXPECT_TRUE(completed);
  // The map stays at the played level 3; level 4 is neither scrolled to nor offered in a popup.
  EXPECT_TRUE(world.Heard("GetButtonRectAtIndex:3"));
  EXPECT_FALSE(world.Heard("RequestLevelData:4"));
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "no level data for level 3"));
}

TEST_F(SceneFlowTest, TheRateUsPanelShowsAtMostOnceADayOnTheLocalClock) {
  engine::SaveFile& save = engine::Storage::Save();
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // none: missing
    bool answer;
  };
  // The clock stands still during the test, so a time stored by the call can be compared exactly
  // with this one.
  const engine::DateTime now = engine::Clock::Get().LocalNow();
  // The limit is a full 24 hours, reached included: 23 says no and 24 says yes. A time that cannot
  // be read counts as never asked, so bad data does not block the panel for good.
  const Case cases[] = {
      {"never asked", std::nullopt, true},
      {"asked 23 hours ago", now.AddHours(-23).ToIso8601(), false},
      {"asked 24 hours ago", now.AddHours(-24).ToIso8601(), true},
      {"unreadable", std::string("yesterday"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored) save.SetString(GameSceneManager::rateUsTimeKey, *c.stored);
    else save.DeleteKey(GameSceneManager::rateUsTimeKey);
    // The check also writes: a yes uses up the day, so callers should ask only when they are going
    // to show the panel.
    EXPECT_EQ(scene->checkIfCanShowRateUs(), c.answer);
    engine::DateTime last;
    // A readable time must exist after every case, also where it was missing or broken before,
    // because those cases answer yes.
    ASSERT_TRUE(scene->GetLastRateTime(last));
    // A yes stores the local time now; a no leaves the stored time.
    EXPECT_EQ(last, c.answer ? now : *engine::DateTime::Parse(*c.stored));
    EXPECT_EQ(last.offsetMinutes(), c.answer ? 210 : last.offsetMinutes());
  }
  // Asked again at once, it says no.
  EXPECT_FALSE(scene->checkIfCanShowRateUs());
}

TEST_F(SceneFlowTest, TheMenuRefreshRunsAfterEveryReturnAndTheCompletionReplacesHidingTheLoading) {
  eng.LoadScene("Game");
  Won(5);
  bool completed = false;
  // The 9 is the map button to scroll to. The zone check takes the played level instead, 5, so the
  // two must not be mixed up.
  scene->LoadMenuScene(9, [&] { completed = true; });
  // At the request only the level's music stops; everything else waits until the menu is loaded.
  EXPECT_EQ(world.heard, std::vector<std::string>{"StopSound:game"});
  ASSERT_TRUE(FinishLoad());
  EXPECT_TRUE(completed);
  EXPECT_EQ(world.heard, (std::vector<std::string>{"StopSound:game", "PlaySound:menu", "DisplayCoin",
                                                  "DisplayGarageCurrency", "DisplayEnergy", "CheckCampaignButtons",
                                                  "GetButtonRectAtIndex:9", "CheckUnlockZone:5"}));

  // Start-up's own menu load: the zone level is the open level.
  world.heard.clear();
  scene->currentOpenLevel = 12;
  // The earlier return left currentLevel at 0, so no played level is set and the zone check falls
  // back to the open level, 12.
  scene->LoadMenuCompleted(12);
  EXPECT_EQ(world.heard.back(), "CheckUnlockZone:12");
  EXPECT_EQ(scene->activeScene, GameSceneManager::Scenes::menu);
}

TEST_F(SceneFlowTest, TheTargetLevelComesWithItsListEntry) {
  // Goes in over the bus, as the menu does it. The flow then asks for the entry of the same index,
  // which World answers, so index and data always belong together.
  EventBroker::CallOnSetTargetLevel(6);
  EXPECT_EQ(scene->currentLevel, 6);
  ASSERT_TRUE(scene->currentLevelData.has_value());
  EXPECT_EQ(scene->currentLevelData->levelIndex, 6);
}

}  // namespace
