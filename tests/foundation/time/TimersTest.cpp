// Countdowns: negative starts, the end rules of minutes and seconds timers, remaining time and
// its text, stopping, and ticking from the engine's frame.

#include "foundation/time/MinutesTimer.h"
#include "foundation/time/SecondsTimer.h"

#include "engine/core/Engine.h"

#include <gtest/gtest.h>

namespace {

// Counts the ends of a timer.
template <class T>
struct Watched {
  // The connected function keeps this object's address, so a Watched must stay where it was built;
  // the tests hold it as a local.
  Watched() { timer.TimerFinished.Connect([this] { ++ends; }); }
  T timer;
  int ends = 0;
};

TEST(TimerTest, NewTimersAreInactiveAndFinished) {
  MinutesTimer minutes;
  SecondsTimer seconds;
  EXPECT_FALSE(minutes.IsActive());
  // A timer that was not started counts as finished, unlike a stopped one, which is neither active
  // nor finished.
  EXPECT_TRUE(minutes.IsFinished());
  EXPECT_FALSE(seconds.IsActive());
  EXPECT_TRUE(seconds.IsFinished());
}

TEST(TimerTest, NegativeStartEndsMinutesTimersAtOnceAndSecondsTimersSilently) {
  Watched<MinutesTimer> minutes;
  // The end is raised inside StartTimer itself; no update is needed.
  minutes.timer.StartTimer(-1);
  EXPECT_EQ(minutes.ends, 1);
  EXPECT_TRUE(minutes.timer.IsFinished());
  EXPECT_FALSE(minutes.timer.IsActive());

  Watched<SecondsTimer> seconds;
  // A countdown of 5 s runs first, so the negative start has something to cancel. The later update
  // of 10 s would end it if it were still counting.
  seconds.timer.StartTimer(5);
  seconds.timer.StartTimer(-1);
  EXPECT_EQ(seconds.ends, 0);
  EXPECT_TRUE(seconds.timer.IsFinished());
  EXPECT_FALSE(seconds.timer.IsActive());
  seconds.timer.UpdateTimer(10);
  EXPECT_EQ(seconds.ends, 0);
}

TEST(TimerTest, MinutesTimerEndsWhenTheCountReachesTheTarget) {
  Watched<MinutesTimer> zero;
  zero.timer.StartTimer(0);
  EXPECT_EQ(zero.ends, 0);
  // The end waits for an update, but one of no length is enough, because a count of 0 has reached
  // a target of 0.
  zero.timer.UpdateTimer(0);
  EXPECT_EQ(zero.ends, 1);

  Watched<MinutesTimer> one;
  one.timer.StartTimer(1);
  // 30 + 29.5 = 59.5 s, just short of the minute. These values are exact in a float, so the last
  // half second lands on 60 without rounding.
  one.timer.UpdateTimer(30);
  one.timer.UpdateTimer(29.5f);
  EXPECT_EQ(one.ends, 0);
  one.timer.UpdateTimer(0.5f);  // exactly 60 seconds
  EXPECT_EQ(one.ends, 1);
  one.timer.UpdateTimer(100);  // ended: no more ends
  EXPECT_EQ(one.ends, 1);
}

TEST(TimerTest, SecondsTimerEndsOnlyPastTheTarget) {
  Watched<SecondsTimer> zero;
  zero.timer.StartTimer(0);
  // The count must be greater than the target here, so 0 against 0 does not end the timer as it
  // does for minutes.
  zero.timer.UpdateTimer(0);
  EXPECT_EQ(zero.ends, 0);
  zero.timer.UpdateTimer(0.01f);
  EXPECT_EQ(zero.ends, 1);

  Watched<SecondsTimer> one;
  one.timer.StartTimer(1);
  one.timer.UpdateTimer(0.5f);
  one.timer.UpdateTimer(0.5f);  // exactly the target
  EXPECT_EQ(one.ends, 0);
  one.timer.UpdateTimer(0.01f);
  EXPECT_EQ(one.ends, 1);
}

TEST(TimerTest, RemainingTimeAndItsText) {
  MinutesTimer timer;
  timer.StartTimer(2);
  // 120 - 29.5 leaves 90.5 s: 1 minute and 30 seconds, the half dropped. The reverse text shows
  // this remainder, the plain text the 29 whole seconds already counted.
  timer.UpdateTimer(29.5f);  // 90.5 seconds remain
  EXPECT_EQ(timer.GetMinutesValue(), 1);
  EXPECT_EQ(timer.GetSecondsValue(), 30);
  EXPECT_EQ(timer.GetStringValueReverse(), "01:30");
  EXPECT_EQ(timer.GetStringValue(), "00:29");
}

TEST(TimerTest, StoppedTimersNeitherCountNorEnd) {
  Watched<MinutesTimer> minutes;
  minutes.timer.StartTimer(1);
  minutes.timer.StopTimer();
  EXPECT_FALSE(minutes.timer.IsActive());
  EXPECT_FALSE(minutes.timer.IsFinished());
  // Twice the started minute, so a timer still counting would have ended.
  minutes.timer.UpdateTimer(120);
  EXPECT_EQ(minutes.ends, 0);
}

TEST(TimerTest, TicksByTheEnginesFrameTime) {
  engine::Engine eng;
  Watched<SecondsTimer> seconds;
  seconds.timer.StartTimer(0.5f);
  int frames = 0;
  // The limit of 100 frames stops the loop if the timer does not end.
  while (seconds.ends == 0 && frames < 100) {
    // The engine steps first, because UpdateTimer without an argument takes the time of the
    // current frame. An eighth of a second is exact in a float, so the sum meets 0.5 without
    // rounding.
    eng.Step(0.125f);
    seconds.timer.UpdateTimer();
    ++frames;
  }
  EXPECT_EQ(frames, 5);  // 4 frames reach 0.5 exactly, which is not past it
}

}  // namespace
