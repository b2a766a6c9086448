// The win-streak screens: the countdown and its renewal of an ended window, the three-step
// display, the confirmation popup's actions, the six-cell bar and the menu's badge.

#include "menu/MenuFixture.h"
#include "menu/StatManager.h"
#include "menu/WinStreakManager.h"
#include "menu/winstreak/Popup_AreYouSure.h"
#include "menu/winstreak/Popup_WinStreak.h"
#include "menu/winstreak/WinStreakDisplay.h"
#include "menu/winstreak/WinStreakProgressBarManager.h"
#include "menu/winstreak/WinStreakScreens.h"
#include "menu/winstreak/WinStreakUI.h"

namespace menutest {
namespace {

// Registers the stats before the streak manager that depends on them, and gives the menu known
// rewards and an open level at which the win-streak screens are available.
class WinStreakScreensTest : public MenuTest {
 protected:
  WinStreakScreensTest() {
    ServiceLocator::Register(std::make_shared<StatManager>());
    ServiceLocator::Register(std::make_shared<WinStreakManager>());
    scenes->gameData.coinModifier = 100;
    scenes->gameData.winStreakCoin.resize(4);
    // The amounts are 0.5, 1, 1.5 and 2, which the modifier of 100 turns into the shown rewards
    // 50, 100, 150 and 200.
    for (int i = 0; i < 4; ++i) scenes->gameData.winStreakCoin[static_cast<size_t>(i)].amount = 0.5f * static_cast<float>(i + 1);
    // The open level is an index from 0, so 55 appears on screen as level 56.
    owners.openLevel = 55;
    scenes->currentOpenLevel = 55;
  }
  // The menu with its entry popups closed, so that the popup under test is the one on view.
  void EnterQuietMenu() {
    EnterMenu();
    while (coordinator->Back()) eng->StepFrames(1);
    eng->StepFrames(1);
  }
  WinStreakManager& streak() { return ServiceLocator::Find<WinStreakManager>(); }
  StatManager& stats() { return ServiceLocator::Find<StatManager>(); }
  void Wins(int n) { stats().AddStat(WinStreakStats::WinsForWinStreak, n); }
  engine::DateTime Now() { return engine::Clock::Get().LocalNow(); }
  // Returns the first popup of type T in the coordinator's list, or null when there is none, which
  // is how the tests see that a popup has gone.
  template <class T>
  T* Front() {
    for (Popup* p : coordinator->popups())
      if (T* t = dynamic_cast<T*>(p)) return t;
    return nullptr;
  }
  // Joins each section's number with a star if its Rhombus is active, so that one comparison
  // checks both the numbers and the marks. A streak of 4 gives "4*", "5", "6".
  static std::vector<std::string> Numbers(const std::vector<WinStreakProgressData>& sections) {
    std::vector<std::string> shown;
    for (const WinStreakProgressData& s : sections) shown.push_back(s.number->text() + (s.Rhombus->activeSelf() ? "*" : ""));
    return shown;
  }
};

// The first case is 183845 seconds. Time below zero reads as zero, so a countdown that has just
// run out shows no negative parts.
TEST(WinStreakDisplay, TheCountdownReadsDaysFirstWithTwoDigitsEach) {
  EXPECT_EQ(WinStreakDisplay::CountdownText(2 * 86400 + 3 * 3600 + 4 * 60 + 5), "02:03:04:05");
  EXPECT_EQ(WinStreakDisplay::CountdownText(0), "00:00:00:00");
  EXPECT_EQ(WinStreakDisplay::CountdownText(-3), "00:00:00:00");
  EXPECT_EQ(WinStreakDisplay::CountdownText(7 * 86400), "07:00:00:00");
}

// An amount is multiplied by the modifier: 0.025 * 100 reads "2.5". Index 7 falls back to the last
// entry and -1 to the first. Groups hold three streak values, 1 to 3 then 4 to 6, and a streak of
// 0 belongs to the first.
TEST(WinStreakDisplay, TheRewardTextHasNoTrailingZerosAndClampsItsEntry) {
  std::vector<Ulvren::BundleReward> rewards(2);
  rewards[0].amount = 0.2f;
  rewards[1].amount = 0.025f;
  EXPECT_EQ(WinStreakDisplay::RewardText(rewards, 0, 100), "20");
  EXPECT_EQ(WinStreakDisplay::RewardText(rewards, 1, 100), "2.5");
  EXPECT_EQ(WinStreakDisplay::RewardText(rewards, 7, 100), "2.5");
  EXPECT_EQ(WinStreakDisplay::RewardText(rewards, -1, 100), "20");
  EXPECT_EQ(WinStreakDisplay::Group(0), 0);
  EXPECT_EQ(WinStreakDisplay::Group(3), 0);
  EXPECT_EQ(WinStreakDisplay::Group(4), 1);
}

TEST_F(WinStreakScreensTest, TheThreeStepDisplayShowsTheGroupOfTheStreak) {
  EnterQuietMenu();
  struct Case {
    int wins;
    std::vector<std::string> steps;
    float min, max;
    std::string reward;
  };
  // A streak of 14 is in group (14 - 1) / 3 = 4, so the steps are 13 to 15. The slider runs from
  // one below the first step to one above the last, 12 to 16. Group 4 has no reward entry of its
  // own, so the last of the four is shown.
  const Case cases[] = {{0, {"1", "2", "3"}, 0, 4, "50"},
                        {3, {"1*", "2*", "3*"}, 0, 4, "50"},
                        {4, {"4*", "5", "6"}, 3, 7, "100"},
                        {14, {"13*", "14*", "15"}, 12, 16, "200"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wins);
    // The stat returns to 0 before the window is set up, so the window also starts at 0 and the
    // case's wins alone make the streak.
    stats().StartStreak(WinStreakStats::WinsForWinStreak);
    streak().SetUpNewStreakEvent(Now());
    Wins(c.wins);
    Popup_WinStreak* popup = coordinator->OpenPopup<Popup_WinStreak>();
    ASSERT_NE(popup, nullptr);
    popup->SetUp();
    EXPECT_EQ(Numbers(popup->progressSections), c.steps);
    EXPECT_EQ(popup->slider->minValue(), c.min);
    EXPECT_EQ(popup->slider->maxValue(), c.max);
    EXPECT_EQ(popup->slider->value(), static_cast<float>(c.wins));
    EXPECT_EQ(popup->rewardCounter->text(), c.reward);
    EXPECT_EQ(popup->levelText->text(), "مرحله ۵۶");
    popup->Close();
    eng->StepFrames(1);
  }
}

TEST_F(WinStreakScreensTest, ConfirmingCarriesOnWithoutEndingTheStreakAndCancellingRunsTheCloseAction) {
  EnterQuietMenu();
  streak().SetUpNewStreakEvent(Now());
  Wins(5);
  int carriedOn = 0, cancelled = 0;
  Popup_AreYouSure* sure = coordinator->OpenPopup<Popup_AreYouSure>();
  ASSERT_NE(sure, nullptr);
  // The first action belongs to ClosePanel, which confirms, and the second to CloseButton, which
  // cancels. The counters run on through all three popups of this test, so later checks include
  // the earlier taps.
  sure->SetUp([&] { ++carriedOn; }, [&] { ++cancelled; });
  sure->ClosePanel();
  sure->ClosePanel();  // a second tap while it closes does nothing more
  EXPECT_EQ(carriedOn, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(streak().GetCurrentStreak(), 5) << "the action that follows ends the streak, if it runs";
  eng->StepFrames(2);
  EXPECT_EQ(Front<Popup_AreYouSure>(), nullptr);

  sure = coordinator->OpenPopup<Popup_AreYouSure>();
  ASSERT_NE(sure, nullptr);
  sure->SetUp([&] { ++carriedOn; }, [&] { ++cancelled; });
  sure->CloseButton();
  EXPECT_EQ(carriedOn, 1);
  EXPECT_EQ(cancelled, 1);
  eng->StepFrames(2);
  // Without a close action the cancel only closes.
  sure = coordinator->OpenPopup<Popup_AreYouSure>();
  ASSERT_NE(sure, nullptr);
  sure->SetUp([&] { ++carriedOn; }, {});
  sure->CloseButton();
  // Still one confirmation and one cancel from before: this last tap ran neither action.
  EXPECT_EQ(carriedOn + cancelled, 2);
}

TEST_F(WinStreakScreensTest, AnEndedWindowIsRenewedOnceAndTheConfirmationKeepsBothActions) {
  EnterQuietMenu();
  // A window ends seven days after the start it is given, so a start seven days back plus 3
  // seconds leaves 3 seconds.
  streak().SetUpNewStreakEvent(Now().AddDays(-7).AddSeconds(3));  // ends in 3 seconds
  Wins(4);
  int carriedOn = 0;
  Popup_AreYouSure* sure = coordinator->OpenPopup<Popup_AreYouSure>();
  ASSERT_NE(sure, nullptr);
  sure->SetUp([&] { ++carriedOn; }, {});
  EXPECT_EQ(sure->timerText->text(), "00:00:00:03");
  // The clock goes 2 seconds past the end before the countdown gets time to run and notice it.
  clock->Advance(5);
  Seconds(1.1f);
  EXPECT_EQ(streak().GetCurrentStreak(), 0) << "a new window counts from 0";
  // With 4 wins the first section showed "4*". The renewed window puts the number back to 1, but
  // the mark lit for the 4 is still on.
  EXPECT_EQ(Numbers(sure->progressSections)[0], "1*") << "marks once shown stay";
  EXPECT_GT(streak().GetFinishDate(), Now().AddDays(6));
  sure->ClosePanel();
  EXPECT_EQ(carriedOn, 1);
}

TEST_F(WinStreakScreensTest, ACountdownTakesOverAWindowAnotherScreenRenewed) {
  EnterQuietMenu();
  const engine::DateTime soon = Now().AddSeconds(2);
  streak().SetUpNewStreakEvent(soon.AddDays(-7));
  Popup_WinStreak* popup = coordinator->OpenPopup<Popup_WinStreak>();
  ASSERT_NE(popup, nullptr);
  popup->SetUp();  // its countdown keeps the end in 2 seconds
  clock->Advance(3);
  // Another screen found the end first and renewed the window; a win follows in it.
  streak().SetUpNewStreakEvent(Now());
  // This win is what exposes a second renewal: that would move the window's start up to the win
  // and bring the streak back to 0.
  Wins(1);
  Seconds(2.1f);
  EXPECT_EQ(streak().GetCurrentStreak(), 1) << "the window is not renewed a second time";
  EXPECT_EQ(popup->timerText->text().substr(0, 2), "06") << "the new window's seven days, a moment later";
}

TEST_F(WinStreakScreensTest, TheBarFillsItsGroupOfSixAndFliesTheMilestonesCoins) {
  EnterQuietMenu();
  engine::Object& parent = eng->CreateObject("WinPanel");
  engine::Handle<WinStreakProgressBarManager> bar = WinStreakScreens::BuildBar(*eng, parent, {0, 0, 780, 220});
  // Records the object each coin flight starts from, so the test can tell which reward counter
  // sent it and that it was sent once.
  struct Flights {
    std::vector<engine::ObjectHandle> from;
    void Fly(const bus::SceneObject& parent) { from.push_back(parent); }
  } flights;
  EventBroker::OnCoinAnimationForWinStreak.Subscribe(&flights, &Flights::Fly);
  // The bar shows six numbers at a time with a reward at each third one. A streak of 9 is in group
  // (9 - 1) / 6 = 1, so the cells read 7 to 12 with three full, and the rewards are the third and
  // fourth entries. 9 is the first milestone of that group, 6 the second of its own, and 7 is
  // none.
  struct Case {
    int wins;
    std::vector<std::string> numbers;
    std::vector<float> rightInsets;  // 200 empty, 0 full, between: filling
    int flightFrom;                  // 0: none, 1 or 2: the reward counter
    std::string reward1, reward2;
  };
  // In the order of a growing record, so that each streak is the best one.
  const Case cases[] = {
      {6, {"1", "2", "3", "4", "5", "6"}, {0, 0, 0, 0, 0, 0}, 2, "50", "100"},
      {7, {"7", "8", "9", "10", "11", "12"}, {0, 200, 200, 200, 200, 200}, 0, "150", "200"},
      {9, {"7", "8", "9", "10", "11", "12"}, {0, 0, 0, 200, 200, 200}, 1, "150", "200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wins);
    flights.from.clear();
    stats().StartStreak(WinStreakStats::WinsForWinStreak);
    streak().SetUpNewStreakEvent(Now());
    Wins(c.wins);
    bar->SetUp();
    // Gives the cells time to finish filling; a mask read earlier could still be between 200 and
    // 0.
    Seconds(3);
    for (size_t i = 0; i < 6; ++i) {
      WinStreakProgress& cell = *bar->progressBars[i];
      EXPECT_EQ(cell.numberText->text(), c.numbers[i]) << i;
      EXPECT_NEAR(cell.rectMask->padding().right, c.rightInsets[i], 4.0f) << i;
    }
    // The cell of a streak is (wins - 1) % 6: for 9 that is 2, the third cell, which shows "9".
    EXPECT_TRUE(bar->progressBars[static_cast<size_t>((c.wins - 1) % 6)]->bestIcon->activeSelf()) << "the best is this streak";
    EXPECT_EQ(bar->rewardCounter1->text(), c.reward1);
    EXPECT_EQ(bar->rewardCounter2->text(), c.reward2);
    if (c.flightFrom == 0) {
      EXPECT_TRUE(flights.from.empty());
    } else {
      ASSERT_EQ(flights.from.size(), 1u);
      const engine::Text* counter = (c.flightFrom == 1 ? bar->rewardCounter1 : bar->rewardCounter2).Get();
      EXPECT_TRUE(flights.from[0] == counter->gameObject().handle());
    }
  }
  EventBroker::OnCoinAnimationForWinStreak.Unsubscribe(&flights, &Flights::Fly);
}

TEST_F(WinStreakScreensTest, TheBadgeShowsFromLevel50WithItsMarkUntilTapped) {
  // Index 48 is level 49, one short of the badge's level; index 49 below is level 50.
  owners.openLevel = 48;
  EnterMenu();
  // The badge object exists even while hidden, so the search has to include inactive objects.
  WinStreakUI* hidden = eng->FindObjectOfType<WinStreakUI>(true);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->gameObject().activeSelf()) << "hidden before the level numbered 50 is open";

  owners.openLevel = 49;
  scenes->currentOpenLevel = 49;
  // Goes through the game scene and back so that the menu is entered again with the new open
  // level. The badge is then looked up afresh, not through the pointer from the earlier menu.
  scenes->activeScene = GameSceneManager::Scenes::Game;
  eng->LoadScene(SceneNames::sGame);
  eng->StepFrames(2);
  EnterMenu();
  engine::Object* badge = eng->Find("WinStreakBadge");
  ASSERT_NE(badge, nullptr);
  ASSERT_TRUE(badge->activeSelf());
  WinStreakUI& ui = *badge->GetComponent<WinStreakUI>();
  EXPECT_TRUE(ui.exclamationMark->activeSelf());
  EXPECT_EQ(ui.streakCounter->text(), "0");
  // The mark goes off within the tap itself, while the popup is looked for one frame later.
  ui.OpenPanel();
  EXPECT_FALSE(ui.exclamationMark->activeSelf());
  eng->StepFrames(1);
  EXPECT_NE(Front<Popup_WinStreak>(), nullptr);
}

}  // namespace
}  // namespace menutest
