/*
 * Checks when coroutine routines started on a component run, wait and stop, with the frames
 * stepped by hand. StartRoutine runs the body up to its first wait inside the call; later frames
 * resume it when the wait is over, and a nested routine that ends hands control back to the one
 * awaiting it. The bodies record frame counts, ticks or log strings, which the tests compare after
 * stepping. The last two tests cover calls delayed by name and the engine's own count of frames
 * and fixed steps.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Host : Component {};

class Routines : public ::testing::Test {
 protected:
  Engine eng;
  // The order of these members matters: the object is made by eng and the host by the object.
  Object& obj = eng.CreateObject("host");
  Host& host = obj.AddComponent<Host>();
  static constexpr float kFrame = 1.0f / 60;
};

TEST_F(Routines, RunsAtOnceToFirstWaitThenResumesOnLaterFrames) {
  std::vector<long> frames;
  auto r = [&]() -> Routine {
    frames.push_back(eng.time().frameCount);
    co_await NextFrame();
    frames.push_back(eng.time().frameCount);
    co_await NextFrame();
    frames.push_back(eng.time().frameCount);
  };
  RoutineHandle h = host.StartRoutine(r);
  // Frame 0 is on record before any step, since the body has already run to its first wait.
  EXPECT_EQ(frames, std::vector<long>{0});
  eng.StepFrames(3);
  EXPECT_EQ(frames, (std::vector<long>{0, 1, 2}));
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, TimedWaitEndsOnTheFirstFrameWhoseTimeReachesIt) {
  struct Case {
    double seconds;
    long frame;  // the frame the wait ends on, at 60 frames a second
  };
  // At 60 frames a second 0.01 s is less than one frame and ends on frame 1, and 2.5 frames end on
  // frame 3. A wait of 0 still takes a frame.
  for (Case c : {Case{1.0, 60}, Case{0.5, 30}, Case{0.01, 1}, Case{0.0, 1}, Case{1.0 / 60 * 2.5, 3}}) {
    long endedOn = -1;
    auto r = [&, c]() -> Routine {
      co_await WaitForSeconds(c.seconds);
      endedOn = eng.time().frameCount;
    };
    // The frame count runs on from case to case, so each wait is measured from its own start.
    long start = eng.time().frameCount;
    host.StartRoutine(r);
    eng.StepFrames(70);
    EXPECT_EQ(endedOn - start, c.frame) << "wait of " << c.seconds << " s";
  }
}

TEST_F(Routines, ScaledWaitFollowsTimeScaleAndRealtimeWaitDoesNot) {
  eng.time().timeScale = 0.5f;
  long scaled = -1, real = -1;
  host.StartRoutine([&]() -> Routine {
    co_await WaitForSeconds(0.5);
    scaled = eng.time().frameCount;
  });
  host.StartRoutine([&]() -> Routine {
    co_await WaitForSecondsRealtime(0.5);
    real = eng.time().frameCount;
  });
  // At half scale a frame adds 1/120 s of scaled time, so 0.5 s takes 60 frames instead of 30.
  eng.StepFrames(61);
  EXPECT_EQ(real, 30);
  EXPECT_EQ(scaled, 60);
}

TEST_F(Routines, WaitUntilEndOfFrameAndNestedRoutines) {
  bool flag = false;
  std::vector<std::string> log;
  // A coroutine lambda reaches its captures through the lambda object, so child is a named local
  // that outlives the frames it waits over.
  auto child = [&]() -> Routine {
    log.push_back("child-start");
    co_await WaitUntil([&] { return flag; });
    log.push_back("child-end");
  };
  auto parent = [&]() -> Routine {
    co_await child();
    log.push_back("parent-after-child");
    co_await WaitForEndOfFrame();
    log.push_back("end-of-frame");
  };
  host.StartRoutine(parent);
  eng.StepFrames(3);
  EXPECT_EQ(log, std::vector<std::string>{"child-start"});
  flag = true;
  eng.StepFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"child-start", "child-end", "parent-after-child", "end-of-frame"}));
}

TEST_F(Routines, RoutineStoppedByTheNestedRoutineItAwaitsGoesNoFurther) {
  // The nested routine stops its owner's routines on its first run, then ends at once or waits.
  for (bool childWaits : {false, true}) {
    std::vector<std::string> log;
    auto child = [&]() -> Routine {
      // The stop comes while parent is still in its first run, inside StartRoutine. The child's
      // body goes on to its next wait or its end, and the parent is not resumed in either case.
      host.StopAllRoutines();
      log.push_back("child");
      if (childWaits) co_await NextFrame();
      log.push_back("child-end");
    };
    auto parent = [&]() -> Routine {
      co_await child();
      log.push_back("parent-after-child");
      co_await NextFrame();
      log.push_back("parent-next-frame");
    };
    RoutineHandle h = host.StartRoutine(parent);
    eng.StepFrames(3);
    EXPECT_FALSE(h.IsRunning());
    const std::vector<std::string> expected =
        childWaits ? std::vector<std::string>{"child"} : std::vector<std::string>{"child", "child-end"};
    EXPECT_EQ(log, expected) << "child waits: " << childWaits;
    EXPECT_EQ(eng.routines().runningCount(), 0u);
  }
}

TEST_F(Routines, AwaitingAnotherRoutineHandle) {
  bool firstDone = false, secondSawIt = false;
  RoutineHandle first = host.StartRoutine([&]() -> Routine {
    co_await WaitForSeconds(0.2);
    firstDone = true;
  });
  host.StartRoutine([&, first]() -> Routine {
    co_await first;
    // Copies firstDone at the moment of resuming, so a wait that ended too early would leave false
    // here.
    secondSawIt = firstDone;
  });
  eng.StepSeconds(0.5);
  EXPECT_TRUE(secondSawIt);
}

TEST_F(Routines, StoppedByDestroyDeactivationOrHandle) {
  int ticks = 0;
  auto ticker = [&]() -> Routine {
    // The loop has no end, so a count that stands still means the routine was stopped and did not
    // just run out.
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  };
  RoutineHandle h = host.StartRoutine(ticker);
  eng.StepFrames(2);
  host.StopRoutine(h);
  int at = ticks;
  eng.StepFrames(2);
  EXPECT_EQ(ticks, at);

  host.StartRoutine(ticker);
  obj.SetActive(false);
  at = ticks;
  eng.StepFrames(2);
  EXPECT_EQ(ticks, at) << "deactivation stops routines";
  // Active again, so that the next routine does not start on an inactive object.
  obj.SetActive(true);

  RoutineHandle h2 = host.StartRoutine(ticker);
  eng.Destroy(&obj);
  // The destroy takes effect during this step and the ticker may still run in it, so the baseline
  // is read afterwards.
  eng.Step(kFrame);
  at = ticks;
  eng.StepFrames(2);
  EXPECT_EQ(ticks, at);
  EXPECT_FALSE(h2.IsRunning());
  EXPECT_EQ(eng.routines().runningCount(), 0u);
}

TEST_F(Routines, RoutineCanStopItselfAndExceptionsAreLogged) {
  ScopedLogCapture log;
  int after = 0;
  host.StartRoutine([&]() -> Routine {
    co_await NextFrame();
    // The body runs on to the next co_await and is not resumed from there, so after stays 0.
    host.StopAllRoutines();
    co_await NextFrame();
    ++after;
  });
  // A second object with its own host: the stop above does not reach its routine, and its name has
  // to appear in the logged error.
  auto& other = eng.CreateObject("tow-truck").AddComponent<Host>();
  other.StartRoutine([&]() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("wheel fell off");
  });
  eng.StepFrames(3);
  EXPECT_EQ(after, 0);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "wheel fell off"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "tow-truck"));
}

TEST_F(Routines, DelayedCallsByNameWithCancel) {
  int fired = 0, repeated = 0;
  host.Invoke("Spawn", 0.5f, [&] { ++fired; });
  host.Invoke("Other", 0.5f, [&] { ++fired; });
  host.InvokeRepeating("Tick", 0.1f, 0.1f, [&] { ++repeated; });
  EXPECT_TRUE(host.IsInvoking("Spawn"));
  host.CancelInvoke("Other");
  // 29 frames are 0.483 s, just short of the 0.5 s that the thirtieth reaches.
  eng.StepFrames(29);
  EXPECT_EQ(fired, 0);
  eng.Step(kFrame);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(host.IsInvoking("Spawn"));
  // 0.1 s is 6 frames, so the calls fall on frames 6, 12, 18, 24 and 30.
  EXPECT_EQ(repeated, 5);
  // Without a name it cancels what is pending, here the repeating Tick.
  host.CancelInvoke();
  eng.StepFrames(30);
  EXPECT_EQ(repeated, 5);
}

TEST(FrameTime, StepperKeepsFrameCountTimeAndFixedSteps) {
  Engine eng;
  int fixedSteps = 0;
  eng.AddHook(FramePhase::FixedStep, [&] { ++fixedSteps; });
  eng.StepSeconds(1.0);
  EXPECT_EQ(eng.time().frameCount, 60);
  EXPECT_NEAR(eng.time().time, 1.0, 1e-5);
  EXPECT_EQ(fixedSteps, 50);  // the fixed interval is 0.02 s
  // Ten frames are needed and 20 allowed. The result tells whether the condition came true, so the
  // next call gives up after 5 frames with false.
  EXPECT_TRUE(eng.RunUntil([&] { return eng.time().frameCount == 70; }, 20));
  EXPECT_FALSE(eng.RunUntil([] { return false; }, 5));
}

}  // namespace
