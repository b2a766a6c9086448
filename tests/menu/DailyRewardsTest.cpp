// The daily rewards: the two tracks and how a claim moves them, what each day pays, and a day
// that is used up only by its claim.

#include "menu/TimedRewardsFixture.h"

#include "menu/timed_rewards/Popup_DailyRewards.h"
#include "menu/main_menu/MainMenuManager.h"
#include "menu/popups/Popup_UpdateReward.h"

#include "engine/animation/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

using timedtest::TimedRewardsTest;
using Reward = Ulvren::BundleRewardType;
using Car = Ulvren::SpecialCarType;
using Tracks = Popup_DailyRewards::Tracks;

// Checks the daily rewards from the bare arithmetic up to the popup's pictures. Two counters run
// side by side: a streak of seven days that falls back to 1 after a gap, and a count of thirty
// days that goes on through gaps and earns a bundle on certain days. The fixture sets the clock to
// a day and enters the menu, which opens the popup if that day is unclaimed. Opening shows the
// moved counters, and only a paid claim saves them with the day.
TEST(DailyRewardTracks, AClaimMovesTheStreakAndTheCount) {
  struct Case {
    const char* name;
    int streak, days;
    int64_t gap;
    int streakAfter, daysAfter;
  };
  // A gap of one day moves both counters on. A gap of two turns streak 2 into 1 but still takes
  // the count from 2 to 3. Each track wraps alone: streak 7 becomes 1 while the count reaches 8,
  // and count 30 becomes 1 while streak 3 reaches 4. A gap of 0 changes neither.
  for (const Case& c : {Case{"first claim ever", 0, 0, 739000, 1, 1}, Case{"the next day", 1, 1, 1, 2, 2},
                        Case{"a day missed", 2, 2, 2, 1, 3}, Case{"after the seventh day", 7, 7, 1, 1, 8},
                        Case{"after the thirtieth day", 3, 30, 1, 4, 1}, Case{"the thirtieth day", 6, 29, 1, 7, 30},
                        Case{"the same day", 3, 3, 0, 3, 3}}) {
    SCOPED_TRACE(c.name);
    const Tracks t = Popup_DailyRewards::Advance(c.streak, c.days, c.gap);
    EXPECT_EQ(t.streak, c.streakAfter);
    EXPECT_EQ(t.days, c.daysAfter);
  }
  // The result is an index into the bundles, with -1 for a day that has none, so it must be
  // checked before it is used as an index.
  EXPECT_EQ(Popup_DailyRewards::BundleOfDay(8), 0);
  EXPECT_EQ(Popup_DailyRewards::BundleOfDay(30), 3);
  EXPECT_EQ(Popup_DailyRewards::BundleOfDay(9), -1);
}

// Replaces the shipped rewards with amounts that tell their source: the coins paid show which
// streak day and which bundle they came from.
class DailyRewardsTest : public TimedRewardsTest {
 protected:
  DailyRewardsTest() {
    save().SetBool("isWinStreakOpened", true);
    save().SetBool(Popup_UpdateReward::KeyOf(0), true);  // no other popup waits in front
    owners.openLevel = 7;
    // Streak day n pays n base coins; the bundles 100, 200, 300 and 400 coins.
    scenes->gameData.dailyRewards.clear();
    // Streak day n sits at index n - 1. These are base amounts, and the wallet receives ten times
    // as much: day 3 pays 30 coins.
    for (int day = 1; day <= 7; ++day) scenes->gameData.dailyRewards.push_back({Reward::Coin, static_cast<float>(day)});
    scenes->gameData.daysReward.clear();
    for (int b = 1; b <= 4; ++b) scenes->gameData.daysReward.push_back({0, {{Reward::Coin, 100.0f * b}}});
  }
  // Enters the menu on a day; answers the popup opened, or nullptr.
  Popup_DailyRewards* OnDay(int day) {
    clock->SetUtcNow(engine::DateTime::Utc(2026, 4, day, 10));
    ReEnter();
    eng->StepFrames(1);
    std::vector<Popup*> popups = coordinator->popups();
    for (Popup* p : popups)
      if (auto* rewards = dynamic_cast<Popup_DailyRewards*>(p)) return rewards;
    return nullptr;
  }
  int Streak() { return save().GetInt(Popup_DailyRewards::dailySteakCounterKey).valueOr(0); }
  int Days() { return save().GetInt(Popup_DailyRewards::daysCounterKey).valueOr(0); }
  // Claims and lets the boxes open and the popup close; answers the coins paid.
  int Claim(Popup_DailyRewards& popup) {
    const int before = owners.coins;
    popup.PreesClaimRewardButton();
    const int paid = owners.coins - before;
    Seconds(3.2f);
    return paid;
  }
};

TEST_F(DailyRewardsTest, DaysOneTwoAndFourGiveStreakOneTwoOneAndCountOneTwoThree) {
  struct Step {
    int day, streak, days, paid;
  };
  // Day 4 comes two days after the last claim: the streak restarts and pays the first day's 10
  // coins, yet the claimed days go on to 3.
  for (const Step& s : {Step{1, 1, 1, 10}, Step{2, 2, 2, 20}, Step{4, 1, 3, 10}}) {
    SCOPED_TRACE(s.day);
    Popup_DailyRewards* popup = OnDay(s.day);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Claim(*popup), s.paid);
    EXPECT_EQ(Streak(), s.streak);
    EXPECT_EQ(Days(), s.days);
    EXPECT_EQ(Popups<Popup_DailyRewards>(), 0);
    EXPECT_EQ(OnDay(s.day), nullptr);  // once a day
  }
  EXPECT_EQ(reminders->dailyReward, 3);
  // Days 1 and 4 both pay streak day 1, so the base amount 1 is reported twice.
  EXPECT_EQ(analytics->Count("source coin 1 DailyRewards"), 2);
}

TEST_F(DailyRewardsTest, APopupClosedUnclaimedUsesUpNoDay) {
  Popup_DailyRewards* popup = OnDay(1);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->dailyStreakCounter, 1);  // shown, not saved
  EXPECT_EQ(Streak(), 0);
  popup->Close();
  eng->StepFrames(1);
  // Without this key the menu still sees the day as unclaimed and can offer it again.
  EXPECT_FALSE(save().HasKey(MainMenuManager::lastDailyRewardKey));
  // Queued behind another popup and never shown: the menu is left; nothing is used up either.
  popup = OnDay(1);
  ASSERT_NE(popup, nullptr);
  // Enters the menu a second time while the first popup is still open, so that popup goes away
  // unclaimed.
  popup = OnDay(1);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Claim(*popup), 10);
  EXPECT_EQ(Streak(), 1);
  EXPECT_EQ(Days(), 1);
  EXPECT_EQ(OnDay(1), nullptr);
}

TEST_F(DailyRewardsTest, TheEighthConsecutiveDayStartsTheWeekAgainAndPaysTheFirstBundle) {
  save().SetInt(Popup_DailyRewards::dailySteakCounterKey, 7);
  save().SetInt(Popup_DailyRewards::daysCounterKey, 7);
  // The last claim was on 9 April, so 10 April is a gap of one day: streak 7 wraps to 1 and the
  // count goes from 7 to 8.
  save().SetString(MainMenuManager::lastDailyRewardKey, engine::DateTime::Utc(2026, 4, 9).ToIso8601());
  Popup_DailyRewards* popup = OnDay(10);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->dailyStreakCounter, 1);
  EXPECT_EQ(popup->daysSlider->value(), 8);
  // Streak day 1 gives 1 × 10 and the bundle 100 × 10, 1010 coins in one claim.
  EXPECT_EQ(Claim(*popup), 10 + 1000);  // dailyRewards[0] and the first bundle
  EXPECT_EQ(Streak(), 1);
  EXPECT_EQ(Days(), 8);
}

// The claim dissolves the day's label at once and its box once the box has shaken open; the
// bundle's box of day 8 has its dissolve switched on as it is hidden behind its tick.
TEST_F(DailyRewardsTest, TheClaimedBoxesAndTheirLabelsDissolve) {
  save().SetInt(Popup_DailyRewards::dailySteakCounterKey, 7);
  save().SetInt(Popup_DailyRewards::daysCounterKey, 7);
  save().SetString(MainMenuManager::lastDailyRewardKey, engine::DateTime::Utc(2026, 4, 9).ToIso8601());
  Popup_DailyRewards* popup = OnDay(10);
  ASSERT_NE(popup, nullptr);
  const auto alpha = [](engine::Object* o) { return o->GetComponent<engine::CanvasGroup>()->alpha(); };
  const auto state = [](engine::Object* o) { return o->GetComponent<engine::Animator>()->currentStateName(); };
  // Elements 0 to 6 of the popup's arrays are the streak days and 7 to 10 the four bundles, so
  // index 7 is the box of day 8.
  engine::Object* label = &popup->daysText[0]->gameObject();
  engine::Object* box = popup->boxes[0].Get();
  engine::Object* bundleBox = popup->boxes[7].Get();
  EXPECT_EQ(state(box), "Whole");
  EXPECT_FLOAT_EQ(alpha(label), 1.0f);
  popup->PreesClaimRewardButton();
  // Early enough that the box is still shaking while its label already fades; the two must not
  // start together.
  Seconds(0.3f);
  EXPECT_EQ(state(label), "Dissolving");
  EXPECT_LT(alpha(label), 1.0f);
  EXPECT_EQ(state(box), "Whole") << "the box shakes first";
  // That makes 1.3 seconds since the press, just past the shake, so the box has begun to dissolve
  // but is still active.
  Seconds(1.0f);  // the shake and squash take 1.05 s
  EXPECT_EQ(state(box), "Dissolving");
  EXPECT_TRUE(box->activeSelf());
  EXPECT_FALSE(bundleBox->activeSelf());
  EXPECT_TRUE(bundleBox->GetComponent<engine::Animator>()->GetBool("Dissolve")) << "switched on as it is hidden";
  EXPECT_TRUE(popup->ticks[7]->activeSelf());
  // Two seconds after the press both fades have run to their end.
  Seconds(0.7f);
  EXPECT_FLOAT_EQ(alpha(box), 0.0f);
  EXPECT_FLOAT_EQ(alpha(label), 0.0f);
}

TEST_F(DailyRewardsTest, TheFifteenthDayShowsTheFirstBoxOpenAndPaysTheSecondBundle) {
  save().SetInt(Popup_DailyRewards::dailySteakCounterKey, 2);
  // Count 14 becomes 15, the second bundle's day, and streak 2 becomes 3: the claim pays 30 +
  // 2000.
  save().SetInt(Popup_DailyRewards::daysCounterKey, 14);
  save().SetString(MainMenuManager::lastDailyRewardKey, engine::DateTime::Utc(2026, 4, 9).ToIso8601());
  Popup_DailyRewards* popup = OnDay(10);
  ASSERT_NE(popup, nullptr);
  // The box of this very day shows as taken already; its bundle is still paid.
  EXPECT_TRUE(popup->ticks[7]->activeSelf());
  EXPECT_TRUE(popup->ticks[8]->activeSelf());
  EXPECT_FALSE(popup->ticks[9]->activeSelf());
  EXPECT_TRUE(popup->ticks[0]->activeSelf());  // streak day 1 taken, day 3 waits
  EXPECT_TRUE(popup->ticks[1]->activeSelf());
  EXPECT_FALSE(popup->ticks[2]->activeSelf());
  EXPECT_EQ(Claim(*popup), 30 + 2000);
}

TEST_F(DailyRewardsTest, TheDayAfterTheThirtiethCountsOneWithEveryBoxClosed) {
  save().SetInt(Popup_DailyRewards::dailySteakCounterKey, 3);
  save().SetInt(Popup_DailyRewards::daysCounterKey, 30);
  save().SetString(MainMenuManager::lastDailyRewardKey, engine::DateTime::Utc(2026, 4, 9).ToIso8601());
  Popup_DailyRewards* popup = OnDay(10);
  ASSERT_NE(popup, nullptr);
  // The bar shows the count after the wrap, 1 and not 31, and the four bundle boxes close again
  // for the new round. The streak isn't touched by that wrap: it goes from 3 to 4 and pays 40.
  EXPECT_EQ(popup->daysSlider->value(), 1);
  for (int element = 7; element <= 10; ++element) {
    EXPECT_FALSE(popup->ticks[static_cast<size_t>(element)]->activeSelf());
    EXPECT_TRUE(popup->boxes[static_cast<size_t>(element)]->activeSelf());
  }
  EXPECT_EQ(Claim(*popup), 40);
  EXPECT_EQ(Days(), 1);
  EXPECT_EQ(Streak(), 4);
}

TEST_F(DailyRewardsTest, ADoublePressPaysOnceAndTheButtonIsTakenAtThePress) {
  Popup_DailyRewards* popup = OnDay(1);
  ASSERT_NE(popup, nullptr);
  const int coins = owners.coins;
  popup->PreesClaimRewardButton();
  EXPECT_FALSE(popup->claimButton->interactable());
  popup->PreesClaimRewardButton();
  // The claim is tried by every way in: the press handler, the paying method itself and the
  // button's click. The guard must hold in the claim too, since a disabled button stops only
  // clicks.
  popup->ClaimDayReward();
  EXPECT_FALSE(popup->claimButton->Click());
  Seconds(3.2f);
  EXPECT_EQ(owners.coins, coins + 10);
  EXPECT_EQ(Popups<Popup_DailyRewards>(), 0);
}

TEST_F(DailyRewardsTest, ARefusedClaimUsesUpNoDayAndCanBePressedAgain) {
  // Answers each coin request with a refusal, in place of the fake wallet, until it is
  // unsubscribed further down.
  struct Refuser {
    Ulvren::CurrencyRespone No(int) { return {false, 0}; }
  } refuser;
  Popup_DailyRewards* popup = OnDay(1);
  ASSERT_NE(popup, nullptr);
  const int coins = owners.coins;
  // Kept for comparison after the refusal; a key that doesn't exist yet reads as an empty text
  // both times.
  const std::string lastDay = engine::Storage::Save().GetString(MainMenuManager::lastDailyRewardKey).valueOr("");
  EventBroker::AddCoinRequest.Unsubscribe(&owners, &menutest::FakeOwners::AddCoins);
  EventBroker::AddCoinRequest.Subscribe(&refuser, &Refuser::No);
  popup->PreesClaimRewardButton();
  EXPECT_EQ(owners.coins, coins);
  EXPECT_FALSE(popup->claimed());
  // The press takes the button away, so a refusal has to give it back or the day could not be
  // claimed until the menu is entered again.
  EXPECT_TRUE(popup->claimButton->interactable());
  EXPECT_EQ(engine::Storage::Save().GetString(MainMenuManager::lastDailyRewardKey).valueOr(""), lastDay) << "the day is not used up";
  EventBroker::AddCoinRequest.Unsubscribe(&refuser, &Refuser::No);
  EventBroker::AddCoinRequest.Subscribe(&owners, &menutest::FakeOwners::AddCoins);
  popup->PreesClaimRewardButton();
  Seconds(3.2f);
  EXPECT_EQ(owners.coins, coins + 10);
}

TEST_F(DailyRewardsTest, ADaylightSavingDayOfTwentyThreeHoursKeepsTheStreak) {
  save().SetInt(Popup_DailyRewards::dailySteakCounterKey, 3);
  save().SetInt(Popup_DailyRewards::daysCounterKey, 3);
  // Marks the day the menu is entered on as taken, so the popup doesn't open by itself and the
  // test can hand its own dates to SetUp.
  save().SetString(MainMenuManager::lastDailyRewardKey, engine::DateTime::Utc(2026, 3, 1).ToIso8601());
  Enter();
  Popup_DailyRewards* popup = coordinator->OpenPopup<Popup_DailyRewards>();
  ASSERT_NE(popup, nullptr);
  // Midnight at UTC+3:30 is 20:30 UTC on 20 March, and the next midnight at UTC+4:30 is 19:30 UTC
  // on 21 March: 23 hours. Whole days of elapsed time would give 0, so the gap is taken between
  // calendar dates and is 1.
  popup->SetUp(engine::DateTime::Local(210, 2026, 3, 21), engine::DateTime::Local(270, 2026, 3, 22));
  EXPECT_EQ(popup->dailyStreakCounter, 4);
  EXPECT_EQ(popup->daysCounter, 4);
}

TEST_F(DailyRewardsTest, ACarRewardGivesALockedCarOneMore) {
  scenes->gameData.dailyRewards[0] = {Reward::Joker, 2};
  scenes->gameData.dailyRewards[1] = {Reward::Clown, 2};
  scenes->gameData.dailyRewards[2] = {Reward::InfiniteEnergy, 30};
  // A locked car is stored as -1. Adding 2 to that would leave 1, so the grant counts from zero
  // and ends at 2, while the unlocked car simply goes from 4 to 6.
  owners.cars[Car::Joker] = -1;
  owners.cars[Car::Clown] = 4;
  for (int day = 1; day <= 3; ++day) {
    Popup_DailyRewards* popup = OnDay(day);
    ASSERT_NE(popup, nullptr);
    Claim(*popup);
  }
  EXPECT_EQ(owners.cars[Car::Joker], 2);
  EXPECT_EQ(owners.cars[Car::Clown], 6);
  // Minutes of endless energy go to the hearts and not to the wallet or the cars, and are reported
  // as hearts.
  EXPECT_EQ(hearts.minutes, std::vector<int>{30});
  EXPECT_EQ(analytics->Count("source joker 2 DailyRewards"), 1);
  EXPECT_EQ(analytics->Count("source heart 30 DailyRewards"), 1);
}

// Every box shows what it pays before it is opened: each streak day its reward's picture over its
// amount, each bundle a row per reward, the amount at the right where a Persian reader starts and
// the picture at its left. Coins show as paid (× the coin modifier), minutes with their unit after
// the number.
TEST_F(DailyRewardsTest, EveryBoxShowsWhatItPays) {
  scenes->gameData.dailyRewards[2] = {Reward::Joker, 1};
  scenes->gameData.dailyRewards[4] = {Reward::InfiniteEnergy, 30};
  scenes->gameData.dailyRewards[3] = {Reward::None, 5};  // pays nothing: nothing shown, not even a blank box
  // The empty reward stands second on purpose: it must take no row, so the tow truck is row 1, the
  // energy row 2, and there is no row 3.
  scenes->gameData.daysReward[3].activeDaysReward = {{Reward::Coin, 20}, {Reward::None, 3}, {Reward::TowTruck, 2}, {Reward::InfiniteEnergy, 60}};
  Popup_DailyRewards* popup = OnDay(10);
  ASSERT_NE(popup, nullptr);
  const engine::Transform& panel = *popup->gameObject().transform().Find("Panel");
  const auto sprite = [&](const std::string& path) {
    // A missing element comes back as its path in words, so the failed comparison names what
    // wasn't built.
    const engine::Transform* t = panel.Find(path);
    return t != nullptr ? t->gameObject().GetComponent<engine::Image>()->sprite() : "(no " + path + ")";
  };
  const auto read = [&](const std::string& path) {
    const engine::Transform* t = panel.Find(path);
    return t != nullptr ? menutest::ReadFromTheRight(*t->gameObject().GetComponent<engine::Text>()) : "(no " + path + ")";
  };
  struct Day {
    int element;
    const char* picture;
    const char* amount;
  };
  // Coins show the tenfold amount, so element 6, streak day 7, reads 70. Cars and minutes show
  // their plain number.
  for (const Day& d : {Day{0, "RewardIcon_Coin", "۱۰"}, Day{1, "RewardIcon_Coin", "۲۰"}, Day{2, "RewardIcon_Joker", "۱"},
                       Day{4, "RewardIcon_InfiniteEnergy", "۳۰ دقیقه"}, Day{6, "RewardIcon_Coin", "۷۰"}}) {
    SCOPED_TRACE(d.element);
    const std::string day = "Day" + std::to_string(d.element);
    EXPECT_EQ(sprite(day + "/Pays/Picture"), d.picture);
    EXPECT_EQ(read(day + "/Pays/Amount"), d.amount);
    EXPECT_EQ(sprite(day + "/Reward"), d.picture) << "the picture the gift opens to";
  }
  struct Row {
    int element, row;
    const char* picture;
    const char* amount;
  };
  for (const Row& r : {Row{7, 0, "RewardIcon_Coin", "۱۰۰۰"}, Row{10, 0, "RewardIcon_Coin", "۲۰۰"}, Row{10, 1, "RewardIcon_TowTruck", "۲"},
                       Row{10, 2, "RewardIcon_InfiniteEnergy", "۶۰ دقیقه"}}) {
    SCOPED_TRACE(testing::Message() << r.element << " row " << r.row);
    const std::string list = "Pays" + std::to_string(r.element) + "/";
    const std::string picture = list + "Picture" + std::to_string(r.row), amount = list + "Amount" + std::to_string(r.row);
    EXPECT_EQ(sprite(picture), r.picture);
    EXPECT_EQ(read(amount), r.amount);
    // The rectangles below are read through these pointers, so a missing row must end the test
    // here.
    ASSERT_NE(panel.Find(picture), nullptr);
    ASSERT_NE(panel.Find(amount), nullptr);
    const engine::Rect at = engine::RectTransform::Of(panel.Find(picture)->gameObject()).worldRect();
    const engine::Rect says = engine::RectTransform::Of(panel.Find(amount)->gameObject()).worldRect();
    // The amount's left edge may touch the picture's right edge but not cross it, which also rules
    // out an overlap.
    EXPECT_GE(says.x, at.x + at.width) << "the amount is read first, at the right";
    EXPECT_LT(std::abs(says.center().y - at.center().y), 1.0f) << "on one row";
  }
  // The bundle's rows go down from the bar in the bundle's order.
  const auto y = [&](const std::string& path) { return engine::RectTransform::Of(panel.Find(path)->gameObject()).worldRect().y; };
  // World y grows upwards, so an earlier row has the larger value.
  EXPECT_GT(y("Pays10/Amount0"), y("Pays10/Amount1"));
  EXPECT_GT(y("Pays10/Amount1"), y("Pays10/Amount2"));
  // A streak day that pays nothing gets neither the preview nor the picture its box would open to.
  EXPECT_EQ(panel.Find("Day3/Pays"), nullptr);
  EXPECT_EQ(panel.Find("Day3/Reward"), nullptr);
  EXPECT_EQ(panel.Find("Pays10/Amount3"), nullptr);
  EXPECT_EQ(sprite("Day0/Box"), "DailyRewardGift");
  EXPECT_EQ(sprite("Day7/Box"), "DailyRewardBundle");
}

}  // namespace
