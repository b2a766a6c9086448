// Hearts: spending, the cap of 5, regeneration periods while playing and while the game was
// closed, infinite hearts, the menu's timer display, failed saves and stored values that cannot
// be read. The manual clock moves with every stepped frame.

#include "foundation/DataOwnersFixture.h"

#include "foundation/currency/EnergyManager.h"
#include "support/FailingNthWrite.h"

using Ulvren::CurrencyRespone;
using State = Ulvren::ICurrencyActions::CurrencyState;

namespace {

// Exercises the heart owner through the event bus on a manual clock, from spending and adding to
// regeneration, infinite periods, failed saves and unreadable stored values. A test stores a
// state, starts an owner with StartHearts(), sends requests and lets time pass with Play(), then
// compares the answer, the owner's memory, the save and the notices. A regeneration period lasts
// 30 minutes and its end is stored as a date, which is how time spent with the game closed gets
// credited. Stepping frames moves the clock, so expected dates are built from a time read at the
// right moment.
struct TimerDisplay {
  int count = 0;
  // No running timer shows -1, so these values mean that nothing has been heard yet.
  int hours = -1, minutes = -1, seconds = -1;
  State state = State::None;
  void Heard(int h, int m, int s, State st) {
    ++count;
    hours = h;
    minutes = m;
    seconds = s;
    state = st;
  }
};

class EnergyTest : public DataOwnersTest {
 protected:
  void SetUp() override {
    DataOwnersTest::SetUp();
    // Well above the free levels, so playing costs a heart unless a test lowers it.
    open.openLevel = 10;
    EventBroker::ReturnOpenLevel.Subscribe(&open, &OpenLevelAnswer::Answer);
    EventBroker::DisplayEnergy.Subscribe(&displayed, &DisplayCounter::Heard);
    EventBroker::DisplayEnergyTimer.Subscribe(&timer, &TimerDisplay::Heard);
  }

  // A start of the heart owner with `hearts` stored.
  EnergyManager& StartHearts(int hearts) {
    // Stored before the new component exists, so that it starts from this count.
    save().SetInt("currencyEnergy", hearts);
    if (hearts_ != nullptr) {
      // The old owner needs a frame to go away before its successor is added; otherwise two of
      // them could be answering the bus.
      eng.Destroy(&hearts_->gameObject());
      Frame();
    }
    engine::Object& object = eng.CreateObject("Hearts");
    hearts_ = &object.AddComponent<EnergyManager>();
    // Lets the component start. The frame also moves the clock, so a test that needs the exact
    // time reads it after this call.
    Frame();
    return *hearts_;
  }
  EnergyManager& hearts() { return *hearts_; }

  engine::DateTime Now() { return clock->UtcNow(); }
  // The fallback text separates a key that was never written from the empty text that stands for a
  // period that is over.
  std::string Stored(const char* key) { return save().GetString(key).valueOr("<missing>"); }
  static std::string Iso(engine::DateTime at) { return at.ToIso8601(); }
  // Plays on for `minutes` in quarter-second frames.
  void Play(double minutes) { eng.StepSeconds(minutes * 60.0, 0.25f); }

  OpenLevelAnswer open;
  DisplayCounter displayed;
  TimerDisplay timer;

 private:
  EnergyManager* hearts_ = nullptr;
};

TEST_F(EnergyTest, SpendsOneHeartUnlessPlayIsFreeOrInfinite) {
  StartHearts(0);
  // Below open level 4 playing costs nothing, and restarting the open level restarts the streak.
  open.openLevel = 3;
  scene->currentLevel = 3;
  // Free play answers with a full count of 5 although 0 is stored, and writes nothing.
  EXPECT_EQ(EventBroker::CallSubtractEnergyRequest(), CurrencyRespone(true, 5, ""));
  EXPECT_EQ(save().GetInt("currencyEnergy").value, 0);
  EXPECT_EQ(stats->restarts, std::vector<WinStreakStats>{WinStreakStats::WinsForWinStreak});

  open.openLevel = 10;
  // From here the stored 0 counts, so the request is refused and no display notice goes out.
  EXPECT_EQ(EventBroker::CallSubtractEnergyRequest(), CurrencyRespone(false, 0, "Not Enough Energy for this Operation"));
  EXPECT_EQ(displayed.count, 0);

  StartHearts(3);
  scene->currentLevel = 2;  // an older level: no streak restart
  EXPECT_EQ(EventBroker::CallSubtractEnergyRequest(), CurrencyRespone(true, 2, ""));
  EXPECT_EQ(save().GetInt("currencyEnergy").value, 2);
  EXPECT_EQ(displayed.count, 1);
  EXPECT_EQ(stats->restarts.size(), 1u);
  // The first field is false for a heart spent; the refill after an infinite period reports true.
  // The free and the refused request above left no event.
  EXPECT_EQ(analytics->events, (std::vector<ResourceEvent>{{false, AnalyticsEventManager::ResourceType::heart, 1, "LoseOrRestart"}}));

  EventBroker::CallAddInfiniteEnergy(30);
  // While hearts are infinite the count is reported as the largest int, and spending leaves the
  // stored 2 as it is.
  EXPECT_EQ(EventBroker::CallGetEnergyRequest(), 2147483647);
  EXPECT_EQ(EventBroker::CallSubtractEnergyRequest(), CurrencyRespone(true, 2147483647, ""));
  EXPECT_EQ(save().GetInt("currencyEnergy").value, 2);
  EXPECT_EQ(EventBroker::CallGetWhenEnergyFull(), 0);
}

TEST_F(EnergyTest, AddRefusesAnythingAboveFive) {
  StartHearts(4);
  // The request is refused as a whole and not cut down to what fits: 4 + 2 = 6 is over 5, so the
  // count stays 4, while 4 + 1 = 5 is accepted next.
  EXPECT_EQ(EventBroker::CallAddEnergyRequest(2), CurrencyRespone(false, 4, "Energy was getting to be more than full amount"));
  EXPECT_TRUE(log->Contains("Energy going more than 5"));
  EXPECT_EQ(displayed.count, 0);
  EXPECT_EQ(EventBroker::CallAddEnergyRequest(1), CurrencyRespone(true, 5, ""));
  EXPECT_EQ(displayed.count, 1);
  // Adding nothing gives the default answer, which is neither a success nor a refusal with a
  // report.
  EXPECT_EQ(EventBroker::CallAddEnergyRequest(0), CurrencyRespone());
}

TEST_F(EnergyTest, CheckStartsAPeriodWhenHeartsAreMissing) {
  StartHearts(3);
  const engine::DateTime start = Now();
  EventBroker::CallCheckEnergy();
  EXPECT_EQ(hearts().currentState, State::NotFull);
  EXPECT_EQ(Stored("ENERGY-RESET-TIME"), Iso(start.AddMinutes(30)));
  EXPECT_EQ(hearts().EnergyTimer.GetMinutesValue(), 30);
  // Two hearts are missing from 5, at 30 minutes each.
  EXPECT_EQ(EventBroker::CallGetWhenEnergyFull(), 60);
  EXPECT_EQ(notifications->energyChecks, 1);

  StartHearts(5);
  EventBroker::CallCheckEnergy();
  EXPECT_EQ(hearts().currentState, State::Full);
  EXPECT_EQ(timer.state, State::Full);
  EXPECT_EQ(EventBroker::CallGetWhenEnergyFull(), 0);
  EXPECT_EQ(notifications->energyChecks, 2);
}

// The period ends at minute 30 and the clock stands at about 30.1, so the next end is start + 60
// and roughly 29.9 minutes are left, shown as 29 whole minutes.
TEST_F(EnergyTest, PeriodEndingInALevelAddsAHeartAndStartsTheNext) {
  StartHearts(3);
  const engine::DateTime start = Now();
  EventBroker::CallCheckEnergy();
  Play(30.1);
  EXPECT_EQ(hearts().energy(), 4);
  EXPECT_EQ(save().GetInt("currencyEnergy").value, 4);
  EXPECT_EQ(displayed.count, 1);
  // The next period runs at once, from the end of the last one.
  EXPECT_EQ(hearts().currentState, State::NotFull);
  EXPECT_TRUE(hearts().EnergyTimer.IsActive());
  // Counted from the end of the last period, not from the frame that noticed it, so late frames do
  // not add up to lost time.
  EXPECT_EQ(Stored("ENERGY-RESET-TIME"), Iso(start.AddMinutes(60)));
  EXPECT_EQ(hearts().EnergyTimer.GetMinutesValue(), 29);
  EXPECT_EQ(timer.count, 0);  // the timer is shown in the menu only

  Play(30);
  EXPECT_EQ(hearts().energy(), 5);
  EXPECT_EQ(hearts().currentState, State::Full);
  // At full hearts no further period is started, and the stored end is emptied instead of being
  // moved on.
  EXPECT_EQ(Stored("ENERGY-RESET-TIME"), "");
  EXPECT_EQ(timer.count, 0);
}

TEST_F(EnergyTest, MenuShowsTheRemainingTime) {
  // Set before the owner starts, since the timer is announced only while the menu is the active
  // scene.
  scene->activeScene = GameSceneManager::Scenes::menu;
  StartHearts(4);
  EventBroker::CallCheckEnergy();
  Play(1);
  // Quarter-second frames are exact in binary, so one minute of them leaves exactly 29:00.
  EXPECT_EQ(std::tuple(timer.hours, timer.minutes, timer.seconds, timer.state), std::tuple(0, 29, 0, State::NotFull));
  Play(29.1);
  EXPECT_EQ(hearts().energy(), 5);
  EXPECT_EQ(std::tuple(timer.hours, timer.minutes, timer.seconds, timer.state), std::tuple(0, 0, 0, State::Full));

  EventBroker::CallAddInfiniteEnergy(90);
  Frame();
  // One frame has passed since the 90 minutes were granted, so the remainder is just under 1:30:00
  // and is cut down to whole seconds.
  EXPECT_EQ(std::tuple(timer.hours, timer.minutes, timer.seconds, timer.state), std::tuple(1, 29, 59, State::Infinite));
}

// The check at minute 10 must neither restart the period nor pay for it. After about 31.1 minutes
// in all there is one new heart and some 28.9 minutes left, shown as 28.
TEST_F(EnergyTest, TwoChecksInOnePeriodCreditOneHeart) {
  StartHearts(3);
  EventBroker::CallCheckEnergy();
  Play(10);
  EventBroker::CallCheckEnergy();
  Play(20.1);
  EXPECT_EQ(hearts().energy(), 4);
  EventBroker::CallCheckEnergy();
  EventBroker::CallCheckEnergy();
  Play(1);
  EXPECT_EQ(hearts().energy(), 4);
  EXPECT_EQ(hearts().EnergyTimer.GetMinutesValue(), 28);
}

TEST_F(EnergyTest, PeriodsThatEndedWhileClosedAreCreditedOnce) {
  struct Case {
    int hearts;
    double endedMinutesAgo;
    int heartsAfter;
  };
  // Hearts owed are 1 for the period that ended plus one for each full 30 minutes since. 45
  // minutes give 1 + 1 = 2, 29.5 give 1, 30 give 2, and 600 would give 21 but stop at 5.
  const Case cases[] = {
      {2, 45, 4},  // the period that ended, and one more whole period
      {3, 1, 4},
      {3, 29.5, 4},
      {3, 30, 5},
      {1, 600, 5},  // at most up to full
      {4, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hearts << " hearts, ended " << c.endedMinutesAgo << " minutes ago");
    // Fixed before StartHearts() steps its frames, which can only make the end lie further back.
    // The 30-minute case therefore stays on the far side of its limit, and 29.5 leaves room for
    // those frames.
    const engine::DateTime end = Now().AddMinutes(-c.endedMinutesAgo);
    save().SetString("ENERGY-RESET-TIME", Iso(end));
    StartHearts(c.hearts);
    EventBroker::CallCheckEnergy();
    EXPECT_EQ(hearts().energy(), c.heartsAfter);
    if (c.heartsAfter < 5) {
      // The stored end moves forward by the periods credited.
      EXPECT_EQ(hearts().currentState, State::NotFull);
      EXPECT_EQ(Stored("ENERGY-RESET-TIME"), Iso(end.AddMinutes(30.0 * (c.heartsAfter - c.hearts))));
      // For 2 hearts and 45 minutes: 1800 × 2 − 2700 = 900 seconds, a quarter of an hour. The
      // tolerance covers the frames stepped since and the cut to whole seconds.
      EXPECT_NEAR(hearts().EnergyTimer.GetMinutesValue() * 60 + hearts().EnergyTimer.GetSecondsValue(),
                  30 * 60 * (c.heartsAfter - c.hearts) - c.endedMinutesAgo * 60, 1.0);
    } else {
      EXPECT_EQ(hearts().currentState, State::Full);
      EXPECT_EQ(Stored("ENERGY-RESET-TIME"), "");
    }
    // However often the menu checks again, the same time is not credited twice.
    EventBroker::CallCheckEnergy();
    EventBroker::CallCheckEnergy();
    EXPECT_EQ(hearts().energy(), c.heartsAfter);
  }
}

// Hearts owed for two periods, the second heart's save failing: the one heart saved moves the
// stored end on by one period, so the next check owes exactly the heart that is missing.
TEST_F(EnergyTest, ACatchUpThatFailsPartWayKeepsWhatItSavedAndOwesTheRest) {
  const engine::DateTime end = Now().AddMinutes(-45);
  save().SetString("ENERGY-RESET-TIME", Iso(end));
  StartHearts(2);
  // The first heart is saved and the write for the second one fails.
  auto writer = std::make_shared<testsupport::FailingNthWrite>(2);
  save().SetWriter(writer);
  EventBroker::CallCheckEnergy();
  save().SetWriter(nullptr);
  // Reads what reached the save, not what the owner holds in memory.
  Reopen();
  EXPECT_EQ(save().GetInt("currencyEnergy").value, 3);
  EXPECT_EQ(Stored("ENERGY-RESET-TIME"), Iso(end.AddMinutes(30)));

  // The stored end now lies 15 minutes back, which owes one heart. Crediting it moves the end to
  // 15 minutes ahead, so the check after that owes nothing.
  StartHearts(save().GetInt("currencyEnergy").value);
  EventBroker::CallCheckEnergy();
  EXPECT_EQ(hearts().energy(), 4);
  EXPECT_EQ(Stored("ENERGY-RESET-TIME"), Iso(end.AddMinutes(60)));
  EventBroker::CallCheckEnergy();
  EXPECT_EQ(hearts().energy(), 4);
}

// Play is free below open level 4 only.
TEST_F(EnergyTest, TheFreePlayEndsAtOpenLevel4) {
  struct Case {
    int openLevel;
    bool costs;
  };
  for (const Case c : {Case{0, false}, Case{3, false}, Case{4, true}, Case{5, true}, Case{10, true}}) {
    SCOPED_TRACE(c.openLevel);
    StartHearts(3);
    open.openLevel = c.openLevel;
    scene->currentLevel = 0;
    // A free play answers with a full 5 while 3 stay stored; from level 4 on the answer is the
    // real remainder, 3 − 1 = 2.
    EXPECT_EQ(EventBroker::CallSubtractEnergyRequest(), CurrencyRespone(true, c.costs ? 2 : 5, ""));
    EXPECT_EQ(save().GetInt("currencyEnergy").value, c.costs ? 2 : 3);
  }
}

TEST_F(EnergyTest, InfiniteMinutesAddUp) {
  StartHearts(2);
  const engine::DateTime start = Now();
  EventBroker::CallAddInfiniteEnergy(30);
  EXPECT_EQ(hearts().currentState, State::Infinite);
  EXPECT_EQ(Stored("ENERGY-INFINITE-TIME"), Iso(start.AddMinutes(30)));
  Play(10);
  EXPECT_EQ(hearts().infiniteTimer.GetMinutesValue(), 20);
  EventBroker::CallAddInfiniteEnergy(60);
  // The new hour is added to the stored end and not to the present: start + 30 + 60 = start + 90,
  // which leaves 80 minutes at minute 10. Counting from now would give only 60.
  EXPECT_EQ(Stored("ENERGY-INFINITE-TIME"), Iso(start.AddMinutes(90)));
  EXPECT_EQ(hearts().infiniteTimer.GetMinutesValue(), 80);

  // About 90.1 minutes have passed, just beyond the end. The hearts go from 2 straight to 5, not
  // one per period.
  Play(80.1);
  EXPECT_EQ(hearts().energy(), 5);
  EXPECT_EQ(hearts().currentState, State::Full);
  EXPECT_EQ(Stored("ENERGY-INFINITE-TIME"), "");
  EXPECT_EQ(Stored("ENERGY-RESET-TIME"), "");
  EXPECT_EQ(analytics->events,
            (std::vector<ResourceEvent>{{true, AnalyticsEventManager::ResourceType::heart, 1, "GainAfterInfiniteTimer"}}));
}

TEST_F(EnergyTest, InfinitePeriodThatEndedWhileClosedRefillsAtTheCheck) {
  save().SetString("ENERGY-INFINITE-TIME", Iso(Now().AddMinutes(-5)));
  // Three hours would owe several regeneration hearts too; the ended infinite period fills the
  // hearts instead and clears both dates.
  save().SetString("ENERGY-RESET-TIME", Iso(Now().AddHours(-3)));
  StartHearts(2);
  EventBroker::CallCheckEnergy();
  EXPECT_EQ(hearts().energy(), 5);
  EXPECT_EQ(hearts().currentState, State::Full);
  EXPECT_EQ(Stored("ENERGY-INFINITE-TIME"), "");
  EXPECT_EQ(Stored("ENERGY-RESET-TIME"), "");
  EXPECT_EQ(timer.state, State::Full);
}

TEST_F(EnergyTest, UnreadableInfiniteEndIsDroppedAndHeartsRegenerate) {
  for (bool asText : {true, false}) {
    SCOPED_TRACE(asText ? "a text that is no date" : "a value of another type");
    if (asText) save().SetString("ENERGY-INFINITE-TIME", "tomorrow");
    else save().SetInt("ENERGY-INFINITE-TIME", 7);
    // The first round leaves an end time behind; without removing it the second round would carry
    // on that period instead of starting one.
    save().DeleteKey("ENERGY-RESET-TIME");
    StartHearts(3);
    // Empties the log so that the error found below comes from this round's check.
    log.sink().Clear();
    EventBroker::CallCheckEnergy();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "ENERGY-INFINITE-TIME"));
    // The bad value is replaced by an empty text, so it does not hold back regeneration, and a
    // heart arrives after 30 minutes as usual.
    EXPECT_EQ(Stored("ENERGY-INFINITE-TIME"), "");
    EXPECT_EQ(hearts().currentState, State::NotFull);
    Play(30.1);
    EXPECT_EQ(hearts().energy(), 4);
  }

  // Granted minutes then start from now.
  save().SetString("ENERGY-INFINITE-TIME", "tomorrow");
  EventBroker::CallAddInfiniteEnergy(15);
  EXPECT_EQ(hearts().currentState, State::Infinite);
  EXPECT_EQ(Stored("ENERGY-INFINITE-TIME"), Iso(Now().AddMinutes(15)));
}

// No elapsed time can be worked out from such a text, so the period begins at the present and ends
// 30 minutes from now.
TEST_F(EnergyTest, UnreadableResetTimeStartsANewPeriod) {
  save().SetString("ENERGY-RESET-TIME", "soon");
  StartHearts(3);
  EventBroker::CallCheckEnergy();
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "ENERGY-RESET-TIME"));
  EXPECT_EQ(Stored("ENERGY-RESET-TIME"), Iso(Now().AddMinutes(30)));
  EXPECT_EQ(hearts().currentState, State::NotFull);
}

TEST_F(EnergyTest, FailedSavesChangeNothing) {
  StartHearts(3);
  FailWrites(true);
  EXPECT_EQ(EventBroker::CallSubtractEnergyRequest(), CurrencyRespone(false, 3, "data save/load error"));
  EXPECT_EQ(EventBroker::CallAddEnergyRequest(1), CurrencyRespone(false, 3, "data save/load error"));
  EXPECT_EQ(displayed.count, 0);
  EXPECT_TRUE(analytics->events.empty());

  EventBroker::CallAddInfiniteEnergy(60);
  EXPECT_NE(hearts().currentState, State::Infinite);
  // Not even an empty text was stored, and the state did not turn infinite ahead of the save.
  EXPECT_EQ(Stored("ENERGY-INFINITE-TIME"), "<missing>");

  // A period that ends while nothing can be saved credits nothing; the next check does.
  FailWrites(false);
  EventBroker::CallCheckEnergy();
  const std::string end = Stored("ENERGY-RESET-TIME");
  FailWrites(true);
  Play(30.1);
  EXPECT_EQ(hearts().energy(), 3);
  // Heart and end time stay together: had the end moved on without the heart being saved, that
  // half hour would be lost. Left in the past, it is still owed at the next check.
  EXPECT_EQ(Stored("ENERGY-RESET-TIME"), end);
  FailWrites(false);
  EventBroker::CallCheckEnergy();
  EXPECT_EQ(hearts().energy(), 4);
  EXPECT_EQ(save().GetInt("currencyEnergy").value, 4);
}

TEST_F(EnergyTest, UnreadableHeartCountIsNeverWrittenOver) {
  save().SetString("currencyEnergy", "plenty");
  // The owner is built by hand because StartHearts() would store a number over the unreadable
  // text.
  engine::Object& object = eng.CreateObject("Hearts");
  object.AddComponent<EnergyManager>();
  Frame();
  // The count reads as 0, but adding to that 0 must fail, or the stored text would be replaced by
  // 1.
  EXPECT_EQ(EventBroker::CallGetEnergyRequest(), 0);
  EXPECT_FALSE(EventBroker::CallAddEnergyRequest(1).success);
  EXPECT_EQ(save().GetString("currencyEnergy").value, "plenty");
}

}  // namespace
