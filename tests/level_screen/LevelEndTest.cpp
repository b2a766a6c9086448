// The end of a level on the level screen: the coins a win pays, the win and lose panels, the
// pause menu on the back key, the ways out of a level with the hearts and the streak they
// spend, the streak confirmation and the level popup in the level scene.

#include "level_screen/ScreenFixture.h"
#include "level_screen/animation/AnimationOnEverywhere.h"
#include "level_screen/controller/EndOfLevelCoins.h"
#include "level_screen/popups/Popup_LevelData.h"
#include "level_screen/rescue/Popup_3thAttempt.h"
#include "menu/StatManager.h"
#include "menu/WinStreakManager.h"
#include "menu/winstreak/Popup_AreYouSure.h"
#include "puzzle/level/LevelSettings.h"

#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/navigation/NavigationController.h"
#include "foundation/services/ServiceLocator.h"
#include "online/AdCounter.h"

#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/time/Clock.h"
#include "engine/time/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextFormat.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------- the payment table

struct Wallet {
  // The running balance and the list of single payments are kept apart, so a test can tell one
  // payment of 500 from two that add up to it, and no payment from a payment of 0.
  int coins = 0;
  std::vector<int> paid;
  Ulvren::CurrencyRespone Add(int amount) {
    paid.push_back(amount);
    coins += amount;
    return {true, coins};
  }
  int Balance() { return coins; }
};

// One row of the payment table. The coins are the base times the modifier: base 0.2 at modifier
// 1000 gives 200.
struct PaymentCase {
  const char* what;
  double base;
  int modifier;
  int coins;  // -1: nothing raised
};

// Each row works out a base from a score, a star step or a streak, and Pay turns it into coins
// through the broker. Stars add 0.2, 0.3 and 0.5 in turn, so going from 1 to 3 stars pays 0.3 +
// 0.5, which is 800 at modifier 1000.
TEST(EndOfLevelCoins, EveryPaymentOfTheTablePaysItsCoinsExactly) {
  // Subscriptions and the game data source are shared by the whole process, so the broker is reset
  // here and again at the end to keep other tests apart from this one.
  EventBroker::ResetAllForTests();
  std::vector<Ulvren::BundleReward> streak(3);
  streak[0].amount = 0.5f;
  streak[1].amount = 1.0f;
  streak[2].amount = 2.0f;
  // A score's base is score / 150 × 0.01. For 3075 that is 20.5 × 0.01, or 205 coins at modifier
  // 1000; an integer division would drop the half and pay 200. The streak rows use entry 0 at 3
  // wins, entry 1 at 6 and entry 2 from 9 on.
  const PaymentCase cases[] = {
      {"score 3000 on a first completion", EndOfLevelCoins::Score(3000, true), 1000, 200},
      {"score 4500 at modifier 100", EndOfLevelCoins::Score(4500, true), 100, 30},
      {"score 3075: the division by 150 keeps its half", EndOfLevelCoins::Score(3075, true), 1000, 205},
      {"score of a replay", EndOfLevelCoins::Score(3000, false), 1000, -1},
      {"two stars on a first completion", EndOfLevelCoins::Stars(0, 2), 1000, 500},
      {"a rating raised from 1 to 3 stars", EndOfLevelCoins::Stars(1, 3), 1000, 800},
      {"three stars again", EndOfLevelCoins::Stars(3, 3), 1000, -1},
      {"three stars at once", EndOfLevelCoins::Stars(0, 3), 100, 100},
      {"streak 3", EndOfLevelCoins::Streak(3, true, streak), 1000, 500},
      {"streak 6", EndOfLevelCoins::Streak(6, true, streak), 1000, 1000},
      {"streak 9", EndOfLevelCoins::Streak(9, true, streak), 1000, 2000},
      {"streak 12 pays the third entry, not a fourth", EndOfLevelCoins::Streak(12, true, streak), 1000, 2000},
      {"streak 4", EndOfLevelCoins::Streak(4, true, streak), 1000, -1},
      {"streak 0", EndOfLevelCoins::Streak(0, true, streak), 1000, -1},
      {"a replay at streak 6 did not raise it", EndOfLevelCoins::Streak(6, false, streak), 1000, -1},
  };
  for (const PaymentCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameData data;
    data.coinModifier = c.modifier;
    // The lambda refers to this round's data, so the source has to be set again in each round
    // before Pay runs.
    EventBroker::SetGameDataSource([&data] { return &data; });
    Wallet wallet;
    EventBroker::AddCoinRequest.Subscribe(&wallet, &Wallet::Add);
    EventBroker::GetCoinRequest.Subscribe(&wallet, &Wallet::Balance);
    int paid = 0;
    // Pay reports success even when there is nothing to pay; the amount comes back through its
    // second argument and is 0 then.
    EXPECT_TRUE(EndOfLevelCoins::Pay(c.base, paid));
    // An empty list is stricter than a balance of 0: a request to add 0 coins would fail here.
    if (c.coins < 0) EXPECT_TRUE(wallet.paid.empty());
    else EXPECT_EQ(wallet.paid, std::vector<int>{c.coins});
    // The table's -1 becomes 0 here, because Pay's result has no separate value for "nothing
    // raised".
    EXPECT_EQ(paid, std::max(c.coins, 0));
    // The wallet dies at the end of the round, so both handlers must come off first, or the next
    // row's payment would call into a destroyed object.
    EventBroker::GetCoinRequest.Unsubscribe(&wallet, &Wallet::Balance);
    EventBroker::AddCoinRequest.Unsubscribe(&wallet, &Wallet::Add);
  }
  // Fewer than three streak rewards is a configuration error, and pays nothing.
  engine::ScopedLogCapture log;
  // Streak 9 would read the third entry, which a list of two does not have. The result is 0 and an
  // error in the log instead of a read past the end.
  EXPECT_EQ(EndOfLevelCoins::Streak(9, true, std::vector<Ulvren::BundleReward>(2)), 0);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "at least three"));
  EventBroker::ResetAllForTests();
}

// ---------------------------------------------------------------- the level screen with its services

struct Owners {
  // The handlers below answer from these fields at the moment they are asked, so a test can change
  // an answer between two actions of the same level.
  int openLevel = 0;
  int hearts = 5;
  // Counts only hearts that were really given; a refused request leaves it as it is.
  int spent = 0;
  Wallet wallet;
  // The stored star rating, as a number that Rating casts to the enum. It counts for whichever
  // level is asked about.
  int compilation = 0;
  // Everything raised, in order and never cleared by the handlers. Sounds carry the prefix "sound
  // ", while the two switches are plain "music" and "sfx", so the kinds cannot be mixed up.
  std::vector<std::string> heard;
  int OpenLevel() { return openLevel; }
  int Hearts() { return hearts; }
  // With no hearts left this returns an empty response and changes nothing, so hearts cannot go
  // below zero.
  Ulvren::CurrencyRespone Spend() {
    if (hearts == 0) return {};
    --hearts;
    ++spent;
    return {true, hearts};
  }
  bus::Compilation Rating(int) { return static_cast<bus::Compilation>(compilation); }
  void Sound(const std::string& name) { heard.push_back("sound " + name); }
  void Music() { heard.push_back("music"); }
  void Sfx() { heard.push_back("sfx"); }
  Ulvren::CurrencyRespone Add(int amount) { return wallet.Add(amount); }
  int Balance() { return wallet.Balance(); }
  // Compares whole entries, so a sound has to be asked for with its prefix, as in "sound
  // Point-Counter".
  int Count(const std::string& what) const { return static_cast<int>(std::count(heard.begin(), heard.end(), what)); }
};

// Adds to the base fixture's level screen the services, the popup coordinator and an owner for
// each request that the end of a level raises. Tests steer it through `owners` and `scenes`, and
// read the result from `ui` and from what `owners` recorded.
class LevelEndTest : public ScreenFixture {
 protected:
  void SetUp() override {
    // The base comes first, because the engine and the scene manager used below are its own.
    ScreenFixture::SetUp();
    ServiceLocator::Clear();
    ServiceLocator::Init();
    ServiceLocator::Register(std::make_shared<StatManager>());
    ServiceLocator::Register(std::make_shared<WinStreakManager>());
    // The canvas gets the coordinator's own panel tag and is in place before the coordinator is
    // added.
    engine::Object& canvas = eng.CreateObject("PanelCanvas");
    canvas.SetTag(ClientCoordinator::panelCanvasTag);
    canvas.AddComponent<engine::Canvas>();
    coordinator = &eng.CreateObject("ClientCoordinator").AddComponent<ClientCoordinator>();
    // At modifier 1000 the three streak rewards 0.1, 0.2 and 0.3 are worth 100, 200 and 300 coins.
    scenes->gameData.coinModifier = 1000;
    scenes->gameData.winStreakCoin.resize(3);
    scenes->gameData.winStreakCoin[0].amount = 0.1f;
    scenes->gameData.winStreakCoin[1].amount = 0.2f;
    scenes->gameData.winStreakCoin[2].amount = 0.3f;
    EventBroker::ReturnOpenLevel.Subscribe(&owners, &Owners::OpenLevel);
    EventBroker::GetEnergyRequest.Subscribe(&owners, &Owners::Hearts);
    EventBroker::SubtractEnergyRequest.Subscribe(&owners, &Owners::Spend);
    EventBroker::ReturnLevelCompilation.Subscribe(&owners, &Owners::Rating);
    EventBroker::AddCoinRequest.Subscribe(&owners, &Owners::Add);
    EventBroker::GetCoinRequest.Subscribe(&owners, &Owners::Balance);
    EventBroker::PlaySound.Subscribe(&owners, &Owners::Sound);
    EventBroker::MusicOff.Subscribe(&owners, &Owners::Music);
    EventBroker::SoundOff.Subscribe(&owners, &Owners::Sfx);
    // One frame passes over the new objects before a test acts on them.
    eng.Step(kFrame);
  }
  void TearDown() override {
    // The screen is torn down while the services are still registered; they are cleared only
    // afterwards.
    ScreenFixture::TearDown();
    ServiceLocator::Clear();
  }
  // A player in the streak event: open level `open`, playing `index`, with `wins` counted wins.
  void StreakOf(int wins, int open = 60, int index = 60) {
    // Two separate indexes: the level the player has unlocked, and the one being played. Equal
    // values mean the newest level, a lower played index means a replay.
    owners.openLevel = open;
    scenes->currentLevel = index;
    // A window runs from now on, and the wins come within it.
    ServiceLocator::Find<WinStreakManager>().SetUpNewStreakEvent(engine::Clock::Get().LocalNow());
    // The wins are added to the stat, so a test that calls this in a loop has to start the stat
    // again before each call.
    ServiceLocator::Find<StatManager>().AddStat(WinStreakStats::WinsForWinStreak, wins);
  }
  int Streak() { return ServiceLocator::Find<WinStreakManager>().GetCurrentStreak(); }
  // The finish state wins the level: it pays and saves the win, then opens the panel.
  void Win(Ulvren::LevelDoneAction action) {
    // The finish state is called directly, with no moves played. A test therefore sets score, open
    // level and stored rating first, since the payment is made inside this call.
    auto record = std::make_shared<LevelSettings>();
    record->doneAction = action;
    level->currentLevelSetting = record;
    level->finishState.Win();
  }
  template <class T>
  T* Front() {
    // Returns the first popup of type T in the coordinator's list, or null when there is none;
    // other popups may lie before it.
    for (Popup* p : coordinator->popups())
      if (T* t = dynamic_cast<T*>(p)) return t;
    return nullptr;
  }
  // A handle whose object is gone counts as not shown. Only the object's own flag is read, so a
  // child of a hidden panel can still count as shown.
  static bool Shown(const engine::ObjectHandle& object) { return object.Get() != nullptr && object->activeSelf(); }

  ClientCoordinator* coordinator = nullptr;
  Owners owners;
};

// The played and the open level are both index 0 here, which makes the win a first completion, so
// score coins and star coins are both due.
TEST_F(LevelEndTest, AFirstCompletionPaysScoreAndStarCoinsAndCountsTheCoinsUp) {
  EventBroker::CallSetScore(900, 0);
  EventBroker::CallSetScoreValue(610);  // two stars
  // A balance that is not zero shows that the counter ends on the whole balance: 1000 + 40 + 500 =
  // 1540.
  owners.wallet.coins = 1000;
  Win(Ulvren::LevelDoneAction::LoadCampaignMap);
  EXPECT_TRUE(Shown(ui->winPanel));
  EXPECT_TRUE(Shown(ui->goToMapButton));
  EXPECT_FALSE(Shown(ui->goToGarageButton));
  EXPECT_EQ(ui->levelNumberTextInWinPanel->text(), "مرحله ۱");
  // The panel has to slide in and count up before its texts, stars and sounds can be checked.
  Seconds(6);
  // 610 / 150 × 0.01 at 1000 is 40 (truncated); stars 0.2 + 0.3 are 500.
  EXPECT_EQ(owners.wallet.paid, (std::vector<int>{40, 500}));
  EXPECT_EQ(ui->winScore->text(), "۶۱۰");
  EXPECT_EQ(ui->scoreCoinCounterText->text(), engine::TextFormat::Number(1540, true));
  EXPECT_EQ(ui->ShownWinMark(0), "StarFull");
  EXPECT_EQ(ui->ShownWinMark(1), "StarFull");
  EXPECT_EQ(ui->ShownWinMark(2), "StarEmpty");
  EXPECT_EQ(owners.Count("sound Point-Counter"), 1);
  EXPECT_EQ(owners.Count("sound coin-appear-points"), 1) << "the score coins fly";
  EXPECT_EQ(owners.Count("sound coin-appear-stars"), 8) << "four coins from each new star";
}

// The win panel's rows show what they count: the header's coin and wrench pictures, and the golden
// reserve's piggy bank (its coins are not the balance of the row above it).
TEST_F(LevelEndTest, TheWinPanelsRowsShowTheCoinTheWrenchAndTheReserve) {
  const std::vector<std::pair<engine::ObjectHandle, std::string>> rows = {{ui->scoreCoinCounterPanel, "Coin"},
                                                                          {ui->currentGarageCurrencyCounterPanel, "Wrench"},
                                                                          {ui->currentGoldReserverCoinCounterPanel, "GoldenReserve"}};
  for (const auto& [row, picture] : rows) {
    ASSERT_NE(row.Get(), nullptr);
    engine::Transform* icon = row->transform().Find("Icon");
    ASSERT_NE(icon, nullptr) << row->name();
    const auto* image = icon->gameObject().GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite(), picture) << row->name();
  }
}

// "Next" within the panel's half-second slide leaves the level: the slide's end must not run on the
// screen that went with it (it started the count-up there; a use-after-free under ASan).
TEST_F(LevelEndTest, LeavingWithinTheWinPanelsSlideRunsNothingOnTheGoneScreen) {
  // The target scene is empty, so whatever is heard after the load could only come from the screen
  // that was left.
  eng.RegisterScene("Menu", [](engine::Engine&) {});
  EventBroker::CallSetScore(900, 0);
  EventBroker::CallSetScoreValue(610);
  Win(Ulvren::LevelDoneAction::LoadCampaignMap);
  EXPECT_EQ(owners.wallet.paid, (std::vector<int>{40, 500})) << "paid with the win, before the panel counts";
  // A quarter of a second is in the middle of the half-second slide, while its tween is still
  // running.
  Seconds(0.25);
  eng.LoadScene("Menu");
  // Long past the moment when the slide would have ended and started the count-up.
  Seconds(3);
  EXPECT_EQ(owners.Count("sound Point-Counter"), 0);
  EXPECT_EQ(owners.wallet.paid, (std::vector<int>{40, 500})) << "leaving early loses nothing";
  // A tween left over here would still hold on to objects of the scene that is gone.
  EXPECT_EQ(eng.tweens().activeCount(), 0u);
}

TEST_F(LevelEndTest, AReplayPaysOnlyTheStarsAboveTheStoredOnesAndNoScoreCoins) {
  EventBroker::CallSetScore(900, 0);
  EventBroker::CallSetScoreValue(900);  // three stars
  owners.openLevel = 5;                 // level 0 was won long ago with one star
  // With one star stored, only stars 2 and 3 are new: 0.3 + 0.5 at modifier 1000 is the single
  // payment of 800 below.
  owners.compilation = 1;
  Win(Ulvren::LevelDoneAction::All);
  EXPECT_TRUE(Shown(ui->goToMapButton));
  EXPECT_TRUE(Shown(ui->goToGarageButton));
  Seconds(6);
  EXPECT_EQ(owners.wallet.paid, std::vector<int>{800});
  EXPECT_FALSE(ui->scoreCoinsPaid());
  EXPECT_EQ(owners.Count("sound coin-appear-points"), 0) << "no score-coin flight";
  EXPECT_EQ(owners.Count("sound coin-appear-stars"), 8) << "coins from stars 2 and 3 only";
}

TEST_F(LevelEndTest, ReplayingTheLastWonLevelPaysNoScoreCoins) {
  EventBroker::CallSetScore(900, 0);
  EventBroker::CallSetScoreValue(900);
  // The open level moves on with a win, so the level just before it already counts as completed.
  // Nothing new is left to pay, neither for the score nor for the stars.
  owners.openLevel = 1;  // level 0 is the last one won, with three stars
  owners.compilation = 3;
  Win(Ulvren::LevelDoneAction::None);
  Seconds(6);
  EXPECT_TRUE(owners.wallet.paid.empty());
}

TEST_F(LevelEndTest, TheStreakMilestoneIsPaidOnlyByTheWinThatReachedIt) {
  EventBroker::CallSetScore(900, 0);
  EventBroker::CallSetScoreValue(300);
  // The newest level's win raises the streak to 6: the second reward, 200 coins.
  StreakOf(5, 60, 60);
  Win(Ulvren::LevelDoneAction::None);
  Seconds(8);
  ASSERT_FALSE(owners.wallet.paid.empty());
  // The streak reward is the first payment of the win. Going from 5 to 6 wins picks entry 1: 0.2 ×
  // 1000 = 200.
  EXPECT_EQ(owners.wallet.paid.front(), 200);
  EXPECT_TRUE(Shown(ui->winstreakPanel));
  // The record of sounds keeps growing, so the count after the first win is the baseline for the
  // second.
  const int flightsAfterFirst = owners.Count("sound coin-appear-points");

  // The same streak on a replayed older level: no milestone coins, and the bar's flight stays.
  owners.wallet.paid.clear();
  // The first star is worth 0.2 × 1000 = 200 as well. Storing it as already owned keeps it from
  // being taken for the streak reward in the check below.
  owners.compilation = 1;
  // Level 40 lies far below the open level 60, so this win is a replay and does not raise the
  // streak.
  scenes->currentLevel = 40;
  Win(Ulvren::LevelDoneAction::None);
  Seconds(8);
  for (int coins : owners.wallet.paid) EXPECT_NE(coins, 200);
  EXPECT_EQ(owners.Count("sound coin-appear-points"), flightsAfterFirst);
}

TEST_F(LevelEndTest, TheLosePanelSlidesInWithTheLevelsNumber) {
  // Indexes start at 0 and the shown number at 1, so index 6 is written as level 7, in Persian
  // digits.
  scenes->currentLevel = 6;
  EventBroker::CallWinOrLosePanels(false, Ulvren::LevelDoneAction::None);
  EXPECT_TRUE(Shown(ui->losePanel));
  EXPECT_EQ(ui->levelNumberTextInLosePanel->text(), "مرحله ۷");
  const engine::RectTransform& body = engine::RectTransform::Of(*ui->losePanelBG);
  // Checked before a frame has passed: the body has to wait at its starting height, or there would
  // be nothing to slide.
  EXPECT_EQ(body.anchoredPosition().y, ui->defPanelLocation.y);
  Seconds(1);
  EXPECT_EQ(body.anchoredPosition().y, ui->tweenPanelLocation.y);
}

// The level index picks the outcome: index 0 has a panel of its own, index 1 loses at once, and
// index 7 gets the usual out-of-moves panel.
TEST_F(LevelEndTest, OutOfMovesOpensTheLevelsOwnOutcome) {
  scenes->currentLevel = 1;
  EventBroker::CallShowNoMoreMovesPanel();
  EXPECT_TRUE(Shown(ui->losePanel)) << "level index 1 loses at once";
  EXPECT_FALSE(Shown(ui->noMoveMovesPanel));
  EXPECT_FALSE(ui->startAndCompleteAnimator->gameObject().activeSelf()) << "without the lose ribbon";
  // The lose panel is put away by hand so that it does not stay open under the next outcome.
  ui->losePanel->SetActive(false);
  scenes->currentLevel = 0;
  EventBroker::CallShowNoMoreMovesPanel();
  EXPECT_TRUE(Shown(ui->noMoreMovesPanelLevel1));
  scenes->currentLevel = 7;
  EventBroker::CallShowNoMoreMovesPanel();
  EXPECT_TRUE(Shown(ui->noMoveMovesPanel));
}

// ---------------------------------------------------------------- pause menu

TEST_F(LevelEndTest, TheBackKeyClosesThePauseMenuAndThenReachesTheNextHandler) {
  struct Earlier {
    int presses = 0;
    void Back() { ++presses; }
  } earlier;
  // This handler is there before the menu opens, yet the first press must stop at the menu and not
  // reach it.
  EventBroker::OnBackButtonPressed.Subscribe(&earlier, &Earlier::Back);
  ui->PauseButtonClick();
  EXPECT_TRUE(ui->PauseMenuOpen());
  EXPECT_EQ(level->pauseList.size(), 1u) << "the board takes no taps";
  Seconds(0.5);
  // The press reports true when a handler took it. The menu takes this one, and only after it has
  // closed does the second press go to the earlier handler.
  EXPECT_TRUE(EventBroker::CallOnBackButtonPressed());
  Seconds(0.5);
  EXPECT_FALSE(ui->PauseMenuOpen());
  EXPECT_TRUE(level->pauseList.empty());
  EXPECT_EQ(earlier.presses, 0);
  EXPECT_TRUE(EventBroker::CallOnBackButtonPressed());
  EXPECT_EQ(earlier.presses, 1);
  EXPECT_FALSE(ui->PauseMenuOpen());
  // The handler's object is local to the test, so it has to come off the event before it goes out
  // of scope.
  EventBroker::OnBackButtonPressed.Unsubscribe(&earlier, &Earlier::Back);
}

TEST_F(LevelEndTest, TheSwitchesSaveTheirPreferenceAndRaiseWhatTheyStop) {
  // Both preferences start from a known 0, because each call below flips the stored value.
  engine::Storage::Prefs().SetInt("MusicOff", 0);
  engine::Storage::Prefs().SetInt("SfxOff", 0);
  ui->MusicOff();
  EXPECT_EQ(engine::Storage::Prefs().GetInt("MusicOff", 0), 1);
  EXPECT_EQ(ui->musicIcon->sprite(), "MusicOff");
  ui->MusicOff();
  EXPECT_EQ(engine::Storage::Prefs().GetInt("MusicOff", 0), 0);
  EXPECT_EQ(owners.Count("music"), 2) << "on and off both raise the music switch";
  // Called twice: off raises the event, on again does not. That leaves one "sfx" against the two
  // "music" entries above.
  ui->SFXOff();
  ui->SFXOff();
  EXPECT_EQ(owners.Count("sfx"), 1) << "switching the sound on again raises nothing";
  EXPECT_EQ(ui->sfxIcon->sprite(), "SfxOn");
}

// ---------------------------------------------------------------- ways out, hearts and the streak

TEST_F(LevelEndTest, GivingUpSpendsOneHeartAndARefusalStillLeaves) {
  // The ways on after a win cost nothing.
  ui->GotoMenu();
  ui->GotoNextLevel();
  ui->GotoGarage();
  EXPECT_EQ(owners.spent, 0);
  ui->GiveUpAndGoToMenu();
  EXPECT_EQ(owners.spent, 1);
  // Without hearts the request is refused, so the count stays at 1 after the second call.
  owners.hearts = 0;
  ui->GiveUpAndGoToMenu();
  EXPECT_EQ(owners.spent, 1);
}

// The key is chosen by the level index from 0, while the number at its end counts from 1: index 2
// gives the key ending in 3.
TEST_F(LevelEndTest, TheGarageButtonSendsTheOnboardingKeyOfTheFirstFourLevels) {
  EXPECT_STREQ(GameUiManager::GarageOnboardingKey(0), "13-Tap-On-Garage 1");
  EXPECT_STREQ(GameUiManager::GarageOnboardingKey(2), "36-Tap-On-Garage 3");
  EXPECT_STREQ(GameUiManager::GarageOnboardingKey(3), "46-Tap-On-Garage 4");
  EXPECT_STREQ(GameUiManager::GarageOnboardingKey(4), "");
}

TEST_F(LevelEndTest, ConfirmingTheStreakQuestionDoesNotEndTheStreakButTheRestartDoes) {
  StreakOf(4);
  ui->FirstFiveLevelRestartButton();
  // The popup is looked up only after a frame, so that the coordinator has had time to open it.
  eng.Step(kFrame);
  Popup_AreYouSure* sure = Front<Popup_AreYouSure>();
  ASSERT_NE(sure, nullptr);
  EXPECT_FALSE(Shown(ui->restartPanel));
  // ClosePanel is the "yes" of this question and carries on to the action asked for; CloseButton,
  // used in other tests, is the "no".
  sure->ClosePanel();
  EXPECT_TRUE(Shown(ui->restartPanel));
  EXPECT_EQ(Streak(), 4) << "confirming only carries on";
  ui->restartPanel->SetActive(false);  // the restart panel cancelled
  EXPECT_EQ(Streak(), 4);
  ui->RestartLevel();
  EXPECT_EQ(Streak(), 0) << "the restart that runs ends the streak";
}

// The question is asked for the open level and the one just before it, 60 and 59 here, and only
// while there is a streak. In every other case the close panel opens directly.
TEST_F(LevelEndTest, TheStreakQuestionShowsOnlyWhenTheActionEndsAStreak) {
  struct Case {
    const char* what;
    int wins, open, index;
    bool asks;
  };
  const Case cases[] = {
      {"a streak on the open level", 2, 60, 60, true},
      {"a streak on the level before the open one", 2, 60, 59, true},
      {"a streak on an older level", 2, 60, 40, false},
      {"no streak", 0, 60, 60, false},
      {"before the event opens", 2, 30, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the count again, or the wins of the row before would be added to this one's.
    ServiceLocator::Find<StatManager>().StartStreak(WinStreakStats::WinsForWinStreak);
    StreakOf(c.wins, c.open, c.index);
    ui->OnExitAndCloseTheGame();
    eng.Step(kFrame);
    Popup_AreYouSure* sure = Front<Popup_AreYouSure>();
    EXPECT_EQ(sure != nullptr, c.asks);
    EXPECT_EQ(Shown(ui->closePanel), !c.asks);
    // Answering "no" must not open the close panel, and the frame below lets the popup leave
    // before the next row looks for one.
    if (sure != nullptr) sure->CloseButton();
    ui->closePanel->SetActive(false);
    eng.Step(kFrame);
  }
}

// Indexes 0 to 5 restart without a panel and index 6 is the first to open it. No streak is set up,
// so the streak question stays out of both.
TEST_F(LevelEndTest, RetryOnTheFirstSixLevelsRestartsAtOnce) {
  owners.openLevel = 5;
  scenes->currentLevel = 5;
  ui->FirstFiveLevelRestartButton();
  EXPECT_EQ(Front<Popup_AreYouSure>(), nullptr);
  EXPECT_FALSE(Shown(ui->restartPanel));
  scenes->currentLevel = 6;
  owners.openLevel = 6;
  ui->FirstFiveLevelRestartButton();
  EXPECT_TRUE(Shown(ui->restartPanel));
}

TEST_F(LevelEndTest, CancellingTheLoseQuestionBringsTheRescueOffersBackAndKeepsTheStreak) {
  StreakOf(3);
  // The offers are opened first, since they are what the cancelled question has to bring back.
  ui->OpenRescueOffers();
  ui->OnLoseAndCloseTheGame();
  eng.Step(kFrame);
  Popup_AreYouSure* sure = Front<Popup_AreYouSure>();
  ASSERT_NE(sure, nullptr);
  EXPECT_FALSE(Shown(ui->noMoveMovesPanel));
  sure->CloseButton();
  EXPECT_TRUE(Shown(ui->noMoveMovesPanel));
  EXPECT_EQ(Streak(), 3);
}

// ---------------------------------------------------------------- the level popup in the level scene

TEST_F(LevelEndTest, TheLevelPopupsAdNeedsAHeartAndTheOpenLevel) {
  eng.CreateObject("Ads").AddComponent<LoadLevelAd>();
  scenes->gameData.loadLevelAdAmount = 3;
  // Setup below opens index 0, so the list needs one entry.
  scenes->levelSettings.resize(1);
  struct Case {
    const char* what;
    int hearts, open;
    bool ad;
  };
  const Case cases[] = {{"open level 20 with a heart", 1, 20, true},
                        {"open level 19", 1, 19, false},
                        {"no heart", 0, 25, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owners.hearts = c.hearts;
    // The popup's ad takes the open level from the scene manager; the value in `owners` stays at 0
    // throughout this test.
    scenes->currentOpenLevel = c.open;
    Popup_LevelData* popup = coordinator->OpenPopup<Popup_LevelData>();
    ASSERT_NE(popup, nullptr);
    popup->Setup(0, "", true, false);
    EXPECT_EQ(popup->AdOffered(), c.ad);
    // The two buttons exclude each other: the ad button takes the place of the big play button.
    EXPECT_EQ(Shown(popup->playLevelAdButton), c.ad);
    EXPECT_EQ(Shown(popup->playLevelBigButton), !c.ad);
    coordinator->Back();
    eng.Step(kFrame);
  }
}

TEST_F(LevelEndTest, TheLosePanelsRetryOpensTheLevelPopupOfTheLostLevel) {
  auto record = std::make_shared<LevelSettings>();
  scenes->levelSettings = {record, record, record};
  // The last of three entries, index 2, so a popup opened for the wrong level would show another
  // number.
  scenes->currentLevel = 2;
  EventBroker::CallWinOrLosePanels(false, Ulvren::LevelDoneAction::None);
  Seconds(1);
  ASSERT_TRUE(Shown(ui->losePanel));
  engine::Transform* retry = ui->losePanelBG->transform().Find("RetryButton");
  ASSERT_NE(retry, nullptr);
  // The first call fetches the button's handler and the second runs it, with no touch on the
  // screen.
  retry->gameObject().GetComponent<engine::Button>()->onClick()();
  eng.StepFrames(2);
  Popup_LevelData* popup = Front<Popup_LevelData>();
  ASSERT_NE(popup, nullptr) << "the retry screen of a lost level is the level popup";
  EXPECT_EQ(popup->levelNumberText->text(), "مرحله ۳");
  EXPECT_TRUE(Shown(popup->closeButton));
  EXPECT_EQ(owners.spent, 0) << "opening it costs nothing";
}

TEST_F(LevelEndTest, TheLevelPopupKeepsItsOwnIconsWhereTheMenusHolderIsAbsent) {
  auto record = std::make_shared<LevelSettings>();
  record->levelObjective = Ulvren::LevelData::Objective::Ice;
  scenes->levelSettings = {record};
  ui->OpenLevelDataPanel();
  Popup_LevelData* popup = Front<Popup_LevelData>();
  ASSERT_NE(popup, nullptr);
  // The icon is read after a few frames, so a later step of the popup that replaced it would be
  // noticed.
  eng.StepFrames(3);
  EXPECT_EQ(popup->levelLookUpObjectiveIcon->sprite(), "ObjectiveIcon_Ice");
  EXPECT_EQ(popup->levelNumberText->text(), "مرحله ۱");
  EXPECT_TRUE(Shown(popup->closeButton));
  // Closing in the level scene gives the level up: one heart.
  popup->Close();
  EXPECT_EQ(owners.spent, 1);
  eng.StepFrames(2);
  EXPECT_EQ(Front<Popup_LevelData>(), nullptr);
}

// ---------------------------------------------------------------- the back key's quit panel

class LevelQuitPanelTest : public ScreenFixture {
 protected:
  // The scene's base, as the level scene has it before its screen is built.
  void BeforeLevelScreen() override {
    // The request to quit is kept for the whole process, so it is cleared before the test and
    // again after it.
    engine::Application::Reset();
    engine::Object& canvas = eng.CreateObject("PanelCanvas");
    canvas.SetTag(ClientCoordinator::panelCanvasTag);
    canvas.AddComponent<engine::Canvas>();
    // The panel is made without children. Its buttons are expected to be there once the level
    // screen has been built.
    engine::Object& quit = eng.CreateObject("QuitPanel", &canvas);
    quit.SetActive(false);
    eng.CreateObject("NavigationController").AddComponent<NavigationController>().quitPanel = quit.handle();
  }
  void TearDown() override {
    ScreenFixture::TearDown();
    engine::Application::Reset();
  }
};

TEST_F(LevelQuitPanelTest, TheBackKeyAsksToQuitHoldsTheBoardAndItsButtonsStayOrQuit) {
  scenes->activeScene = GameSceneManager::Scenes::Game;
  NavigationController* navigation = NavigationController::Instance();
  ASSERT_NE(navigation, nullptr);
  engine::Object* quit = navigation->quitPanel.Get();
  ASSERT_NE(quit, nullptr);
  engine::Transform* quitButton = quit->transform().Find("Panel/QuitButton");
  engine::Transform* stayButton = quit->transform().Find("Panel/StayButton");
  ASSERT_NE(quitButton, nullptr) << "the quit panel was left empty";
  ASSERT_NE(stayButton, nullptr);

  // Showing the question adds one entry to the board's pause list and staying takes it away again;
  // an entry left behind would keep the board frozen.
  navigation->OnUnhandledBackKey();
  ASSERT_TRUE(quit->activeSelf());
  EXPECT_EQ(level->pauseList.size(), 1u) << "the board takes no touch under the question";
  stayButton->gameObject().GetComponent<engine::Button>()->onClick()();
  Seconds(AnimationOnEverywhere::popupCloseTime + 0.05);  // it shrinks away first
  EXPECT_FALSE(quit->activeSelf());
  EXPECT_TRUE(level->pauseList.empty());
  EXPECT_FALSE(engine::Application::quitRequested());

  // Asked a second time after staying. The panel was only hidden, so the buttons found above are
  // still the right ones.
  navigation->OnUnhandledBackKey();
  quitButton->gameObject().GetComponent<engine::Button>()->onClick()();
  EXPECT_TRUE(engine::Application::quitRequested());
}

// The level's popups open and close as popups: the panel grows in over frames; its close button
// and the back key shrink it away before it hides.
TEST_F(LevelEndTest, EveryPopupOfTheLevelGrowsInAndShrinksAwayByItsCloseButtonAndTheBackKey) {
  // The panels start out hidden, so the search has to include inactive objects. It goes by the
  // opening animation they carry, then by name.
  const auto hidden = [this](const std::string& name) -> engine::Object* {
    for (AnimationOnEverywhere* opening : eng.FindObjectsOfType<AnimationOnEverywhere>(true))
      if (opening->gameObject().name() == name) return &opening->gameObject();
    return nullptr;
  };
  struct Screen {
    const char* name;
    const char* panel;  // what grows and shrinks, below the screen
    bool queued;        // a popup of the screen coordinator
  };
  for (const Screen& screen : {Screen{"RestartPanel", "Panel", false}, Screen{"ClosePanel", "Panel", false},
                               Screen{"PolicePanel", "Panel", false}, Screen{"BuySpecialCarPanel", "Body", false},
                               Screen{"Popup_3thAttempt", "Panel", true}, Screen{"NoMoreMovesPanel", "NoMoreMovesPanelBody", false},
                               Screen{"NoMoreMovesPanelLevel1", "Panel", false}}) {
    // The out-of-moves panels close only by their answers: no close button, and the back key passes them by.
    const bool answersOnly = std::string(screen.name).starts_with("NoMoreMoves");
    // Each screen is opened twice in the same scene, so a pass has to leave it closed for the next
    // one.
    for (const bool byBackKey : {false, true}) {
      SCOPED_TRACE(std::string(screen.name) + (byBackKey ? ", closed by the back key" : ", closed by its close button"));
      engine::Object* root = nullptr;
      if (screen.queued) {
        // The coordinator opens this popup anew in each pass, while the other screens already
        // exist and are only switched on.
        Popup_3thAttempt* popup = coordinator->OpenPopup<Popup_3thAttempt>();
        root = popup != nullptr ? &popup->gameObject() : nullptr;
      } else if ((root = hidden(screen.name)) != nullptr) {
        root->SetActive(true);
      }
      ASSERT_NE(root, nullptr);
      // Closing may destroy the object, and a plain pointer could not tell. The handle is asked
      // first wherever the root may be gone.
      const engine::ObjectHandle rootHandle = root->handle();
      engine::Transform* panelAt = root->transform().Find(screen.panel);
      ASSERT_NE(panelAt, nullptr);
      engine::Object& panel = panelAt->gameObject();

      // Checked before the first frame: a panel that began at full size would flash up before
      // growing.
      EXPECT_LT(panel.transform().localScale().x, 0.05f);
      eng.StepFrames(3);
      EXPECT_GT(panel.transform().localScale().x, 0.0f);
      EXPECT_LT(panel.transform().localScale().x, 1.0f);
      Seconds(AnimationOnEverywhere::popupOpenTime + 0.2);
      EXPECT_NEAR(panel.transform().localScale().x, 1.0f, 1e-3f);

      if (answersOnly) {
        EXPECT_EQ(panelAt->Find("CloseButton"), nullptr);
        coordinator->OnBackKey();
        Seconds(AnimationOnEverywhere::popupCloseTime + 0.1);
        EXPECT_TRUE(root->activeInHierarchy()) << "the back key closed it";
        EXPECT_NEAR(panel.transform().localScale().x, 1.0f, 1e-3f);
        // Nothing else closes this panel here, so it is hidden by hand for the next pass.
        root->SetActive(false);
        continue;
      }
      // Clicks from earlier screens are still in the record, so only a rise above this count
      // proves a new one.
      const int clicks = owners.Count("sound CLICK-1");
      if (byBackKey) {
        coordinator->OnBackKey();
      } else {
        engine::Transform* close = panelAt->Find("CloseButton");
        ASSERT_NE(close, nullptr);
        close->gameObject().GetComponent<engine::Button>()->onClick()();
      }
      EXPECT_GT(owners.Count("sound CLICK-1"), clicks);
      // A few frames into the closing the screen must still be there, with its panel already
      // smaller.
      eng.StepFrames(4);
      ASSERT_TRUE(rootHandle.IsValid() && root->activeInHierarchy()) << "hidden before it shrank";
      EXPECT_LT(panel.transform().localScale().x, 1.0f);
      Seconds(AnimationOnEverywhere::popupCloseTime + 0.1);
      const engine::Object* after = rootHandle.Get();
      // Destroyed and merely hidden both count as closed, since the two kinds of screen may end
      // differently.
      EXPECT_FALSE(after != nullptr && after->activeInHierarchy());
    }
  }
  EXPECT_TRUE(coordinator->popups().empty());
}

}  // namespace
