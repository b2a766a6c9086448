// The daily wheel: its cycle from the save keys and the clock, what each spin costs, the draw
// over the slots it holds, and the prize, granted at the spin.

#include "menu/TimedRewardsFixture.h"

#include "menu/timed_rewards/DailySpin.h"

#include "foundation/currency/CoinManager.h"
#include "support/FailingNthWrite.h"

#include "engine/core/Random.h"
#include "engine/scene/Content.h"

#include <nlohmann/json.hpp>

namespace {

using timedtest::TimedRewardsTest;
using Slot = Ulvren::DailySpinData;
using Type = Ulvren::DailySpinType;
using State = DailySpin::SpinState;
using Car = Ulvren::SpecialCarType;

// Checks the daily wheel from its state machine down to the draw. The save holds the cycle's end
// or a ready mark, whether the wheel is unlocked and whether the ad spin was used; from these and
// the clock, entering the menu picks a free, ad or coin spin. A spin charges, draws, grants and
// saves at once, and the turning wheel afterwards only shows the result. The helper makes equal
// coin slots, so a test that isn't about the draw knows the prize whichever slot wins.
std::vector<Slot> Coins(int count, int amount = 5, int level = 0) {
  return std::vector<Slot>(static_cast<size_t>(count), Slot{amount, Type::Coin, level, 1.0f});
}

// Starts each test as a new player with a ready but still locked wheel. Eight equal slots of 5
// base coins make every spin pay 50, so no random seed is needed.
class DailySpinTest : public TimedRewardsTest {
 protected:
  DailySpinTest() {
    scenes->gameData.dailySpinPrice = 15;
    scenes->gameData.dailySpinBundleData = Coins(8);
    save().SetBool("isWinStreakOpened", true);
    save().SetString(DailySpin::timeKey, DailySpin::ready);  // as a new player is seeded
    save().SetBool(DailySpin::unlockedKey, false);
  }
  // Fetches the current instance each time, since entering the menu again makes a new wheel and
  // leaves an older reference dangling.
  DailySpin& Wheel() {
    DailySpin* wheel = DailySpin::Instance();
    EXPECT_NE(wheel, nullptr);
    return *wheel;
  }
  // Gives nothing when the saved text is no date, as when the key is missing.
  std::optional<engine::DateTime> SavedEnd() { return engine::DateTime::Parse(save().GetString(DailySpin::timeKey).valueOr("")); }
};

TEST_F(DailySpinTest, TheFreeSpinPaysAtOnceAndStartsATwelveHourCycle) {
  Enter();
  DailySpin& wheel = Wheel();
  ASSERT_EQ(wheel.currentState, State::Free);
  ASSERT_EQ(wheel.currntBundles.size(), 8u);
  const int coins = owners.coins;
  wheel.StartSpin(false);
  // Paid and saved before the wheel has turned.
  EXPECT_EQ(owners.coins, coins + 50);
  EXPECT_EQ(analytics->Count("source coin 5 DailySpin"), 1);
  EXPECT_TRUE(save().GetBool(DailySpin::unlockedKey).valueOr(false));
  // The clock hasn't moved since the spin, so the saved end can be compared exactly.
  EXPECT_EQ(SavedEnd(), clock->UtcNow().AddHours(12));
  EXPECT_EQ(wheel.currentState, State::WithAd);
  EXPECT_EQ(reminders->dailySpin, 1);
  EXPECT_FALSE(wheel.spinResultPanel->activeSelf());
  // Long enough for the wheel to stop; only then does the result panel open.
  Seconds(4.6f);
  EXPECT_TRUE(wheel.spinResultPanel->activeSelf());
  EXPECT_EQ(wheel.rewardAmountText->text(), "50 تا");
  EXPECT_TRUE(wheel.spinWithAdButton->activeSelf());
  EXPECT_EQ(owners.coins, coins + 50);  // the prize view pays nothing more
}

// The charge, the prize and the spin's being used land in one write: a write that fails leaves
// the spin unused and nothing charged nor won; the cycle's new end is written after it.
TEST_F(DailySpinTest, ASpinsChargePrizeAndStateLandInOneWrite) {
  // The fake wallet keeps its coins outside the save, so it couldn't show a shared write. The real
  // coin manager takes its place, and both must not answer the same requests.
  EventBroker::GetCoinRequest.Unsubscribe(&owners, &menutest::FakeOwners::Coins);
  EventBroker::SubtractCoinRequest.Unsubscribe(&owners, &menutest::FakeOwners::SubtractCoins);
  EventBroker::AddCoinRequest.Unsubscribe(&owners, &menutest::FakeOwners::AddCoins);
  engine::Object& wallet = eng->CreateObject("Coins");
  // Entering the menu loads a scene, and the wallet has to live through that.
  eng->DontDestroyOnLoad(wallet);
  wallet.AddComponent<CoinManager>();
  EventBroker::CallAddCoinRequest(1000);
  Enter();
  DailySpin& wheel = Wheel();
  ASSERT_EQ(wheel.currentState, State::Free);
  const int coins = EventBroker::CallGetCoinRequest();  // 5 base coins a prize, 15 a coin spin: 50 and 150 here
  // The amount in the save before the spin, to compare with what the reopened storage holds later.
  const int stored = save().GetInt("currencyCoin").valueOr(0);

  // The first write fails, and that one carries the whole spin. Balance, ready mark, unlock flag
  // and state must all stand as before, so the player can simply spin again.
  save().SetWriter(std::make_shared<testsupport::FailingNthWrite>(1));
  wheel.StartSpin(false);
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), coins);
  EXPECT_EQ(save().GetString(DailySpin::timeKey).valueOr(""), DailySpin::ready);
  EXPECT_FALSE(save().GetBool(DailySpin::unlockedKey).valueOr(false));
  EXPECT_EQ(wheel.currentState, State::Free);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "daily wheel: the spin could not be saved"));

  // The spin's write lands and the cycle's end that follows it does not: the spin stays used.
  save().SetWriter(std::make_shared<testsupport::FailingNthWrite>(2));
  wheel.StartSpin(false);
  // Reads the save back from what was really written, so values left only in memory can't pass the
  // checks.
  storage.Reopen();
  EXPECT_GT(save().GetInt("currencyCoin").valueOr(0), stored);
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), coins + 50);
  // The spin's own write already replaces the ready mark. Were that left to the failed second
  // write, the paid free spin would be offered once more.
  EXPECT_NE(save().GetString(DailySpin::timeKey).valueOr(DailySpin::ready), DailySpin::ready);
  EXPECT_TRUE(save().GetBool(DailySpin::unlockedKey).valueOr(false));
  Seconds(4.6f);

  // A coin spin whose write fails charges nothing.
  save().SetBool(DailySpin::watchedAdKey, true);
  // Coin spins come after the ad spin, so the ad is marked as used and the state is set by hand.
  wheel.GotoState(State::WithCoin);
  save().SetWriter(std::make_shared<testsupport::FailingNthWrite>(1));
  wheel.StartSpin(true);
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), coins + 50);
  save().SetWriter(nullptr);
  wheel.StartSpin(true);
  // Only the last spin was charged: 50 from the free spin, then 150 paid and 50 won.
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), coins + 50 - 150 + 50);
}

TEST_F(DailySpinTest, LeavingTheMenuWhileTheWheelTurnsLosesNothing) {
  Enter();
  const int coins = owners.coins;
  Wheel().StartSpin(false);
  // One second in, the wheel is still turning; leaving now drops its animation but not the prize.
  Seconds(1);
  ReEnter();
  Seconds(5);
  EXPECT_EQ(owners.coins, coins + 50);
  EXPECT_EQ(Wheel().currentState, State::WithAd);  // the cycle goes on from the saved end
}

TEST_F(DailySpinTest, EnablingRebuildsTheCycleFromTheSaveKeysAndTheClock) {
  const engine::DateTime now = clock->UtcNow();
  struct Case {
    const char* name;
    std::string end;
    bool watched;
    State state;
    std::optional<float> minutesLeft;  // nothing: no countdown runs
    std::string savedAfter;
  };
  // Five hours ahead leaves 300 minutes. An end 30 hours ahead is longer than a cycle can be, so
  // the countdown is cut to 720 minutes while the saved end stays as it was. An unreadable end
  // gets no countdown and is left in the save. Only an end in the past turns the wheel free and
  // writes the ready mark.
  for (const Case& c : {
           Case{"ended", now.AddMinutes(-1).ToIso8601(), true, State::Free, std::nullopt, DailySpin::ready},
           Case{"running, ad used", now.AddHours(5).ToIso8601(), true, State::WithCoin, 300.0f, now.AddHours(5).ToIso8601()},
           Case{"running", now.AddHours(5).ToIso8601(), false, State::WithAd, 300.0f, now.AddHours(5).ToIso8601()},
           Case{"clock set back", now.AddHours(30).ToIso8601(), false, State::WithAd, 720.0f, now.AddHours(30).ToIso8601()},
           Case{"unreadable", "next Tuesday", false, State::WithAd, std::nullopt, "next Tuesday"},
       }) {
    SCOPED_TRACE(c.name);
    save().SetBool(DailySpin::unlockedKey, true);
    save().SetString(DailySpin::timeKey, c.end);
    save().SetBool(DailySpin::watchedAdKey, c.watched);
    ReEnter();
    DailySpin& wheel = Wheel();
    EXPECT_EQ(wheel.currentState, c.state);
    EXPECT_EQ(save().GetString(DailySpin::timeKey).valueOr(""), c.savedAfter);
    if (c.state == State::Free) {
      // The fallback is true, so a missing key fails as well: the new cycle must have written
      // false.
      EXPECT_FALSE(save().GetBool(DailySpin::watchedAdKey).valueOr(true));
    }
    EXPECT_EQ(wheel.timer.IsActive(), c.minutesLeft.has_value());
    if (c.minutesLeft) {
      // Half a minute of tolerance covers the frames that run while the menu is entered.
      EXPECT_NEAR(wheel.timer.GetValue() / 60.0f, *c.minutesLeft, 0.5f);
    }
  }
  // An unreadable end never turns free by itself.
  Seconds(2);
  EXPECT_EQ(Wheel().currentState, State::WithAd);
}

TEST_F(DailySpinTest, TheCountdownEndsTheCycleAndReadsHoursMinutesSeconds) {
  save().SetBool(DailySpin::unlockedKey, true);
  // 3723 seconds are 1 hour, 2 minutes and 3 seconds. The seconds' text isn't compared, since it
  // moves with the frames.
  save().SetString(DailySpin::timeKey, clock->UtcNow().AddSeconds(3723).ToIso8601());
  Enter();
  DailySpin& wheel = Wheel();
  EXPECT_EQ(wheel.hourText->text(), "01:");
  EXPECT_EQ(wheel.minuteText->text(), "02:");
  EXPECT_FALSE(wheel.readyText->activeSelf());
  // 3800 is more than the 3723 seconds left, so the countdown runs out in one step and the next
  // frame sees the wheel free.
  wheel.timer.UpdateTimer(3800);
  eng->StepFrames(1);
  EXPECT_EQ(wheel.currentState, State::Free);
  EXPECT_EQ(save().GetString(DailySpin::timeKey).valueOr(""), DailySpin::ready);
  EXPECT_TRUE(wheel.readyText->activeSelf());
  EXPECT_TRUE(wheel.spinFreeButton->activeSelf());
}

TEST_F(DailySpinTest, TheAdSpinKeepsTheCycleAndLaterSpinsCostCoins) {
  const engine::DateTime end = clock->UtcNow().AddHours(6);
  save().SetBool(DailySpin::unlockedKey, true);
  save().SetString(DailySpin::timeKey, end.ToIso8601());
  owners.openLevel = 3;
  Enter();
  DailySpin& wheel = Wheel();
  ASSERT_EQ(wheel.currentState, State::WithAd);
  // The ad goes through the ad manager; its reward spins the wheel.
  ads->ScriptShow(engine::RewardedAdOutcome::Reward);
  wheel.ShowAd();
  eng->StepFrames(3);
  EXPECT_EQ(wheel.currentState, State::WithCoin);
  EXPECT_TRUE(save().GetBool(DailySpin::watchedAdKey).valueOr(false));
  // Only the free spin starts a cycle. Were the ad spin to move the end, watching it would delay
  // the next free one.
  EXPECT_EQ(SavedEnd(), end);
  Seconds(4.6f);
  EXPECT_EQ(wheel.spinWithCoinPriceText->text(), "150");

  const int coins = owners.coins;
  wheel.StartSpin(true);
  // The price of 15 base coins is 150 in the wallet and the prize is 50, so the balance drops by
  // 100 while the analytics line keeps the base 15.
  EXPECT_EQ(owners.coins, coins - 150 + 50);
  EXPECT_EQ(analytics->Count("sink coin 15 DailySpin"), 1);
  EXPECT_EQ(wheel.currentState, State::WithCoin);
  Seconds(4.6f);

  // Too few coins: no spin, no charge, the wheel closes and the shop opens.
  owners.coins = 149;
  // Opened by hand, so that its closing can be seen below.
  wheel.spinPanel->SetActive(true);
  wheel.StartSpin(true);
  EXPECT_EQ(owners.coins, 149);
  EXPECT_EQ(owners.Count("tab 1"), 1);
  EXPECT_FALSE(wheel.spinPanel->activeSelf());
  EXPECT_TRUE(wheel.spinWithCoinButton->activeSelf());  // ready for the next try
}

TEST_F(DailySpinTest, TheWinnerIsTheHighestWeightAndTheFirstSpinFavoursTheSingleJoker) {
  const std::vector<Slot> slots{{5, Type::Coin, 0, 1}, {1, Type::Joker, 0, 1}, {2, Type::Joker, 0, 1}, {30, Type::InfiniteEnergy, 0, 1}};
  struct Case {
    const char* name;
    std::vector<int> draws;
    bool first;
    int winner;
  };
  // On the first spin the single joker wins with any draw but 0: drawing 1 beats three draws of
  // 100. With a draw of 0 the highest weight decides, here slot 0 with 100, as on later spins. Of
  // equal draws the earlier slot wins, so 80 and 80 give slot 2. With only two draws the other
  // slots take no part, and 2 beats 1 at slot 1.
  for (const Case& c : {Case{"first spin, joker drew 1", {100, 1, 100, 100}, true, 1},
                        Case{"first spin, joker drew 0", {100, 0, 90, 80}, true, 0},
                        Case{"later spin", {100, 1, 100, 100}, false, 0},
                        Case{"a tie keeps the earlier slot", {40, 10, 80, 80}, false, 2},
                        Case{"all zero", {0, 0, 0, 0}, false, 0},
                        Case{"fewer draws than slots", {1, 2}, false, 1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DailySpin::PickWinner(slots, c.draws, c.first), c.winner);
  }
}

TEST_F(DailySpinTest, TheFirstSpinEverLandsOnTheSingleJoker) {
  std::vector<Slot> data = Coins(7, 5);
  data.push_back({1, Type::Joker, 0, 1.0f});
  scenes->gameData.dailySpinBundleData = data;
  owners.cars[Car::Joker] = 0;
  // A fixed seed makes the draws repeat, so the joker's share of them is the same on each run.
  engine::Random::Global().Seed(11);
  Enter();
  DailySpin& wheel = Wheel();
  wheel.StartSpin(false);
  // Slot numbers can be negative when nothing was drawn, and the cast below would turn that into a
  // huge index.
  ASSERT_GE(wheel.slotNumber, 0);
  EXPECT_EQ(wheel.currntBundles[static_cast<size_t>(wheel.slotNumber)].type, Type::Joker);
  EXPECT_EQ(owners.cars[Car::Joker], 1);
  EXPECT_TRUE(log->Contains("Force Joker in Spin"));
}

TEST_F(DailySpinTest, FewerThanEightSlotsSpinOverTheOnesThereAreAndNoneSpinsNothing) {
  std::vector<Slot> data = Coins(3);
  // These six need open level 40, so the wheel must leave them out and keep the first three.
  for (const Slot& late : Coins(6, 9, 40)) data.push_back(late);
  scenes->gameData.dailySpinBundleData = data;
  Enter();
  DailySpin& wheel = Wheel();
  ASSERT_EQ(wheel.currntBundles.size(), 3u);
  EXPECT_FALSE(wheel.icons[3]->gameObject().activeSelf());
  for (int spin = 0; spin < 12; ++spin) {
    wheel.StartSpin(false);
    EXPECT_GE(wheel.slotNumber, 0);
    EXPECT_LT(wheel.slotNumber, 3);
    Seconds(4.6f);
    // Sets the wheel free again, so each of the twelve spins starts from the same state.
    wheel.GotoState(State::Free);
  }

  // Every slot now needs level 40, so the wheel has none to draw from. It must then stay free and
  // locked, or the player's first spin would be lost without a prize.
  scenes->gameData.dailySpinBundleData = Coins(8, 5, 40);
  // The spins above unlocked the wheel and started a cycle; both are undone so that a change made
  // by the empty spin would show.
  save().SetBool(DailySpin::unlockedKey, false);
  save().SetString(DailySpin::timeKey, DailySpin::ready);
  ReEnter();
  DailySpin& empty = Wheel();
  ASSERT_TRUE(empty.currntBundles.empty());
  const int coins = owners.coins;
  empty.StartSpin(false);
  EXPECT_EQ(owners.coins, coins);
  EXPECT_EQ(empty.currentState, State::Free);
  EXPECT_FALSE(save().GetBool(DailySpin::unlockedKey).valueOr(true));
}

TEST_F(DailySpinTest, EachPrizeKindGrantsWhatItsLabelSaysAndTheBundleReportsItsAmounts) {
  Enter();
  DailySpin& wheel = Wheel();
  // A single car has no label, since its picture says enough. The last argument multiplies coins
  // only: 5 becomes 50, while 2 cars and 30 minutes stay as they are.
  EXPECT_EQ(DailySpin::LabelOf({1, Type::Joker, 0, 1}, 10), "");
  EXPECT_EQ(DailySpin::LabelOf({2, Type::Police, 0, 1}, 10), "2 تا");
  EXPECT_EQ(DailySpin::LabelOf({30, Type::InfiniteEnergy, 0, 1}, 10), "30 دقیقه");
  EXPECT_EQ(DailySpin::LabelOf({5, Type::Coin, 0, 1}, 10), "50 تا");

  owners.cars = {{Car::Joker, 1}, {Car::Police, 0}, {Car::Clown, 3}, {Car::TowTruck, 0}};
  // With one slot the draw can only land there, so the prize is certain without a seed.
  wheel.currntBundles = {{2, Type::Bundle_Joker_Police_Clown, 0, 1}};
  wheel.StartSpin(false);
  // The bundle's amount of 2 goes to each of its three cars, 1 to 3, 0 to 2 and 3 to 5, and each
  // is reported by itself.
  EXPECT_EQ(owners.cars[Car::Joker], 3);
  EXPECT_EQ(owners.cars[Car::Police], 2);
  EXPECT_EQ(owners.cars[Car::Clown], 5);
  EXPECT_EQ(analytics->Count("source joker 2 DailySpin"), 1);
  EXPECT_EQ(analytics->Count("source police 2 DailySpin"), 1);
  EXPECT_EQ(analytics->Count("source clown 2 DailySpin"), 1);
  Seconds(4.6f);

  wheel.currntBundles = {{45, Type::InfiniteEnergy, 0, 1}};
  wheel.StartSpin(false);
  EXPECT_EQ(hearts.minutes, std::vector<int>{45});
  wheel.currntBundles = {{1, Type::TowTruck, 0, 1}};
  wheel.StartSpin(false);
  EXPECT_EQ(owners.cars[Car::TowTruck], 1);
  EXPECT_EQ(analytics->Count("source towTruck 1 DailySpin"), 1);
}

TEST_F(DailySpinTest, ThePickupsArrivalReadiesTheWheelForItsFreeFirstSpin) {
  Enter();
  ASSERT_TRUE(MenuLinks::Get().showDailySpin);
  MenuLinks::Get().showDailySpin();
  DailySpin& wheel = Wheel();
  EXPECT_EQ(wheel.currentState, State::Free);  // "READY" turns the ad state free
  EXPECT_TRUE(wheel.spinFreeButton->activeSelf());
  EXPECT_FALSE(wheel.closeButton->activeSelf());  // the first spin is not to be skipped
}

TEST_F(DailySpinTest, TheMapsWheelButtonOpensTheWheelOnceItIsUnlocked) {
  // Set before the menu is entered, so that the map's button is there from the start.
  save().SetBool(DailySpin::unlockedKey, true);
  Enter();
  engine::Object* button = eng->Find("DailySpinButton");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->activeSelf());
  DailySpin& wheel = Wheel();
  ASSERT_FALSE(wheel.spinPanel->activeSelf());
  EXPECT_TRUE(button->GetComponent<engine::Button>()->Click());
  EXPECT_TRUE(wheel.spinPanel->activeSelf());
  EXPECT_EQ(owners.Count("sound DAILY-SPIN-OPEN"), 1);
  // The close button is back here: only the first spin, on a wheel still locked, has to be taken.
  EXPECT_TRUE(wheel.closeButton->activeSelf());
}

// The wheel draws among eight stops, so the shipped configuration fills all eight from the
// level at which the menu tutorial unlocks the wheel.
TEST(DailySpinContent, EightSlotsAreOfferedFromTheWheelsUnlockLevel) {
  const auto read = [](const std::string& name) {
    const auto file = engine::Content::ReadText(name);
    EXPECT_TRUE(file.ok) << file.error;
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    return nlohmann::json::parse(file.text, nullptr, false);
  };
  const nlohmann::json flow = read("GameSceneManager.json");
  const nlohmann::json data = read("GameData.json");
  std::optional<int> unlockLevel;
  // The step names the level it is shown at and the open level counts one less: a step at 6 would
  // mean open level 5. If several steps name the wheel, the last one counts.
  for (const auto& step : flow.value("menuTutorialData", nlohmann::json::array()))
    if (step.value("playableType", "") == "DailySpin") unlockLevel = step.value("showThisAt", 0) - 1;
  ASSERT_TRUE(unlockLevel.has_value()) << "content/GameSceneManager.json: no DailySpin step";
  int offered = 0;
  // A slot without the field counts as level 0 and so is offered from the start.
  for (const auto& slot : data["dailySpinBundleData"]) offered += slot.value("availableAtLevel", 0) <= *unlockLevel ? 1 : 0;
  EXPECT_GE(offered, DailySpin::slotCount) << "content/GameData.json: field \"dailySpinBundleData\": only " << offered
                                           << " slots at open level " << *unlockLevel;
}

}  // namespace
