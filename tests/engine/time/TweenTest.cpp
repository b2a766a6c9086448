/*
 * Steps the engine in frames of a 60th of a second and checks what tweens, sequences, eases and
 * curves have written or fired by then. A Tweens call makes a tween and returns a handle whose
 * options are chained; values move later, when the engine reaches its tween phase, so a test
 * creates, steps and then reads transforms, captured floats and callback counters. Sequences take
 * tweens or other sequences as parts and play them on their own clock. The fixture gives each test
 * its own engine, car and log capture; the easing and curve tests call the functions directly.
 */
#include "engine/time/Tweens.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
 protected:
  Engine engine;
  ScopedLogCapture log;
  // Made by engine, which therefore has to be declared above it.
  Object& car = engine.CreateObject("Car");

  float y() const { return car.transform().position().y; }
};

// ---------------------------------------------------------------- timing

TEST_F(TweenTest, CompletesOnTheFrameItsDurationIsReachedAndNotBefore) {
  int completed = 0;
  TweenHandle h = Tweens::MoveY(car, 3.0f, 1.0f).OnComplete([&] { ++completed; });
  EXPECT_TRUE(h.IsActive());
  EXPECT_EQ(engine.tweens().activeCount(), 1u);
  EXPECT_EQ(y(), 0.0f);  // nothing moves inside the creating call

  // With no ease set the move is linear: 30 of 60 frames give half of 3.
  engine.StepFrames(30);
  EXPECT_NEAR(y(), 1.5f, 1e-4f);
  // 59 frames in all, one short of the end: neither the callback nor the final height may show
  // yet.
  engine.StepFrames(29);
  EXPECT_EQ(completed, 0);
  EXPECT_LT(y(), 3.0f);
  EXPECT_TRUE(h.IsActive());

  engine.Step(kFrame);  // frame 60
  EXPECT_EQ(completed, 1);
  // Compared exactly: the last step has to land on the end value itself, with no rounding left
  // over.
  EXPECT_EQ(y(), 3.0f);
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(engine.tweens().activeCount(), 0u);

  engine.StepFrames(5);
  EXPECT_EQ(completed, 1);
  h.Kill(true);  // a handle to an ended tween is harmless
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheNextTweenPhaseNotInTheCreatingCall) {
  int completed = 0;
  // -1 lies outside the tween's range of 0 to 5, so an untouched value can be told from a written
  // start value.
  float value = -1;
  TweenHandle h = Tweens::Value(0.0f, 5.0f, 0.0f, [&](float v) { value = v; }).OnComplete([&] { ++completed; });
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(value, -1.0f);
  EXPECT_TRUE(h.IsActive());
  engine.Step(kFrame);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(value, 5.0f);
}

TEST_F(TweenTest, TweenMadeInACompletionStartsOnTheNextFrame) {
  float second = 0;
  int secondDone = 0;
  long doneFrame = 0;
  // This one completes on frame 2, inside the tween phase. The tween it makes has no duration and
  // would be over at once if the phase also stepped tweens added while it runs; it has to wait for
  // frame 3.
  Tweens::Value(0.0f, 1.0f, 2 * kFrame, [](float) {}).OnComplete([&] {
    doneFrame = engine.time().frameCount;
    Tweens::Value(0.0f, 10.0f, 0.0f, [&](float v) { second = v; }).OnComplete([&] { ++secondDone; });
  });
  engine.StepFrames(2);
  EXPECT_EQ(doneFrame, 2);
  EXPECT_EQ(second, 0.0f);  // not stepped in the phase that made it
  EXPECT_EQ(secondDone, 0);
  engine.Step(kFrame);
  EXPECT_EQ(second, 10.0f);
  EXPECT_EQ(secondDone, 1);
}

TEST_F(TweenTest, DelayPostponesTheStartAndTheStartValueIsReadAfterIt) {
  int started = 0, completed = 0;
  // The delay takes 30 frames and the move the 60 after them.
  Tweens::MoveY(car, 4.0f, 1.0f).SetDelay(0.5f).OnStart([&] { ++started; }).OnComplete([&] { ++completed; });
  engine.StepFrames(20);
  car.transform().SetPosition({0, 2, 0});  // moved by something else during the delay
  // Frame 29 is the last one within the delay, so the car is still where it was put.
  engine.StepFrames(9);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(y(), 2.0f);
  engine.StepFrames(31);  // 1 s: half of the tween
  EXPECT_EQ(started, 1);
  // Half way from 2 to 4. A start value read when the tween was made would be 0 and give 2 here.
  EXPECT_NEAR(y(), 3.0f, 1e-4f);
  engine.StepFrames(29);
  EXPECT_EQ(completed, 0);
  engine.Step(kFrame);  // 1.5 s
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(y(), 4.0f);
}

TEST_F(TweenTest, ScaledTimePauseAndRealTime) {
  float scaled = 0, real = 0, paused = 0;
  Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; });
  // SetUpdate(true) puts this tween on unscaled time, so a time scale of 0 does not hold it.
  Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { real = v; }).SetUpdate(true);
  TweenHandle p = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { paused = v; }).Pause();
  EXPECT_FALSE(p.IsPlaying());
  engine.time().timeScale = 0;
  engine.StepFrames(30);
  EXPECT_EQ(scaled, 0.0f);
  EXPECT_NEAR(real, 0.5f, 1e-4f);
  EXPECT_EQ(paused, 0.0f);
  engine.time().timeScale = 1;
  p.Play();
  EXPECT_TRUE(p.IsPlaying());
  // The first 30 frames added nothing to scaled or paused, so these 30 bring both to a half.
  engine.StepFrames(30);
  EXPECT_NEAR(scaled, 0.5f, 1e-4f);
  EXPECT_NEAR(paused, 0.5f, 1e-4f);
}

// ---------------------------------------------------------------- loops

TEST_F(TweenTest, LoopsRestartYoyoAndIncremental) {
  float restart = 0, yoyo = 0, incremental = 0;
  int yoyoSteps = 0, yoyoDone = 0;
  Tweens::Value(0.0f, 10.0f, 1.0f, [&](float v) { restart = v; }).SetLoops(2);
  Tweens::Value(0.0f, 10.0f, 1.0f, [&](float v) { yoyo = v; })
      .SetLoops(3, LoopType::Yoyo)
      .OnStepComplete([&] { ++yoyoSteps; })
      .OnComplete([&] { ++yoyoDone; });
  Tweens::Value(0.0f, 10.0f, 1.0f, [&](float v) { incremental = v; }).SetLoops(2, LoopType::Incremental);

  // A quarter into the second loop: restart plays 0 to 10 again and is at 2.5, yoyo comes back
  // from 10 and is at 7.5, incremental goes on from 10 and is at 12.5.
  engine.StepFrames(75);  // 1.25 s
  EXPECT_NEAR(restart, 2.5f, 1e-3f);
  EXPECT_NEAR(yoyo, 7.5f, 1e-3f);  // on its way back
  EXPECT_NEAR(incremental, 12.5f, 1e-3f);
  EXPECT_EQ(yoyoSteps, 1);

  engine.StepFrames(45);  // 2 s
  // The two-loop tweens are over and rest on their ends: 10 for restart, 2 x 10 for incremental.
  // Yoyo is back at its start with one loop to go.
  EXPECT_EQ(restart, 10.0f);
  EXPECT_EQ(incremental, 20.0f);
  EXPECT_NEAR(yoyo, 0.0f, 1e-3f);
  EXPECT_EQ(yoyoSteps, 2);

  engine.StepFrames(60);  // 3 s
  // Three loops run forward, back and forward, so yoyo rests at 10; an even count would leave it
  // at 0.
  EXPECT_EQ(yoyo, 10.0f);
  EXPECT_EQ(yoyoSteps, 3);
  EXPECT_EQ(yoyoDone, 1);
  EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, EndlessLoopNeverCompletesUntilKilledWithCompletion) {
  float v = 0;
  int completed = 0;
  TweenHandle h = Tweens::Value(0.0f, 1.0f, 0.5f, [&](float x) { v = x; }).SetLoops(-1).OnComplete([&] { ++completed; });
  engine.StepFrames(600);
  EXPECT_TRUE(h.IsActive());
  // 600 frames are 10 s, or 20 loops of half a second.
  EXPECT_EQ(h.CompletedLoops(), 20);
  // Ten more frames leave loop 21 a third done, so the kill has something to finish: the value
  // jumps to 1 and the completion fires although the loops have no end.
  engine.StepFrames(10);
  h.Kill(true);  // to the end of the loop under way
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(h.IsActive());
}

// ---------------------------------------------------------------- kill and targets

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  int a = 0, b = 0;
  TweenHandle stop = Tweens::MoveX(car, 10.0f, 1.0f).OnComplete([&] { ++a; });
  Object& bus = engine.CreateObject("Bus");
  TweenHandle finish = Tweens::MoveX(bus, 10.0f, 1.0f).OnComplete([&] { ++b; });
  engine.StepFrames(30);
  // Both tweens are half way. Kill() leaves the value at 5 and skips the completion; Kill(true)
  // writes the end value and fires it.
  stop.Kill();
  finish.Kill(true);
  EXPECT_EQ(a, 0);
  EXPECT_NEAR(car.transform().position().x, 5.0f, 1e-3f);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(bus.transform().position().x, 10.0f);
  EXPECT_FALSE(stop.IsActive());
  EXPECT_FALSE(finish.IsActive());
  // Long enough for either tween to have finished, had it still been stepped.
  engine.StepFrames(60);
  EXPECT_NEAR(car.transform().position().x, 5.0f, 1e-3f);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST_F(TweenTest, KillTweensOfFindsTargetsAndSequenceParts) {
  Object& bus = engine.CreateObject("Bus");
  int done = 0;
  Tweens::MoveX(car, 1.0f, 1.0f).OnComplete([&] { ++done; });
  Tweens::Scale(car, 2.0f, 1.0f).OnComplete([&] { ++done; });
  Tweens::MoveX(bus, 1.0f, 1.0f);
  // One sequence with a part for each object: killing the car's part must leave the sequence
  // running for the bus.
  Tweens::Sequence().Append(Tweens::MoveY(car, 3.0f, 1.0f).OnComplete([&] { ++done; })).Append(Tweens::MoveY(bus, 3.0f, 1.0f));
  Tweens::Value(0.0f, 1.0f, 1.0f, [](float) {}).SetTarget(car);  // any tween can be bound
  engine.Step(kFrame);
  EXPECT_TRUE(Tweens::IsTweening(car));

  // The four are the move, the scale, the car's part of the sequence and the bound value tween.
  // The last has no completion callback, so done stops at 3.
  EXPECT_EQ(Tweens::KillTweensOf(car, true), 4);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(car.transform().position().x, 1.0f);
  EXPECT_EQ(car.transform().localScale(), Vec3(2, 2, 2));
  EXPECT_FALSE(Tweens::IsTweening(car));
  EXPECT_TRUE(Tweens::IsTweening(bus));
  EXPECT_EQ(engine.tweens().activeCount(), 2u);  // the bus's tween and the sequence
  // The bus has its own move and its part of the sequence.
  EXPECT_EQ(Tweens::KillTweensOf(bus), 2);
}

TEST_F(TweenTest, DestroyedTargetDiesSilently) {
  int completed = 0;
  TweenHandle h = Tweens::MoveX(car, 5.0f, 0.5f).OnComplete([&] { ++completed; });
  Object& bus = engine.CreateObject("Bus");
  int sequenceDone = 0;
  Tweens::Sequence()
      .Append(Tweens::MoveX(bus, 2.0f, 0.5f).OnComplete([&] { ++completed; }))
      .Join(Tweens::MoveY(car, 2.0f, 0.5f))
      .OnComplete([&] { ++sequenceDone; });
  engine.StepFrames(10);
  // The bus goes a third of the way into its move. That part must end without its completion,
  // while the car's joined part and the sequence's own completion still come.
  engine.Destroy(&bus);
  engine.StepFrames(60);
  EXPECT_EQ(completed, 1);  // only the car's own tween
  EXPECT_EQ(sequenceDone, 1);  // the rest of the sequence played on
  EXPECT_EQ(y(), 2.0f);

  TweenHandle late = Tweens::MoveX(car, 1.0f, 1.0f).OnComplete([&] { ++completed; });
  engine.Destroy(&car);
  engine.Step(kFrame);  // destroyed at the end of this frame
  // The destroy falls after this frame's tween phase, so the tween has not yet met its missing
  // target and still counts as active.
  EXPECT_TRUE(late.IsActive());
  late.Kill(true);  // the target is gone: no completion
  EXPECT_FALSE(late.IsActive());
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(h.IsActive());
  EXPECT_FALSE(log->Contains(LogLevel::Error, "Tween"));
}

TEST_F(TweenTest, KillFromItsOwnCallbacks) {
  int completed = 0;
  // Declared ahead of the tween because the callback captures it by reference. The callback first
  // runs in a later frame, when the handle has been assigned.
  TweenHandle h;
  // Kills itself with completion from inside its own update, a little after a quarter of the way.
  // The completion has to come once, although the step that called it is still under way.
  h = Tweens::MoveY(car, 1.0f, 1.0f).OnUpdate([&] { if (h.Elapsed() > 0.25) h.Kill(true); }).OnComplete([&] { ++completed; });
  TweenHandle k;
  // The first step writes x = 1/60 and then calls OnUpdate, so the kill leaves the car exactly
  // that far along.
  k = Tweens::MoveX(car, 1.0f, 1.0f).OnUpdate([&] { k.Kill(); }).OnComplete([&] { ++completed; });
  engine.StepFrames(20);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(y(), 1.0f);
  EXPECT_FALSE(h.IsActive());
  EXPECT_FALSE(k.IsActive());
  EXPECT_NEAR(car.transform().position().x, 1.0f / 60.0f, 1e-4f);
}

// ---------------------------------------------------------------- tweens started for a component

class Ticker : public Component {
 public:
  // Counts the frames its object has lived through; the failure test uses it to show that frames
  // go on after a tween throws.
  int lateUpdates = 0;

 protected:
  void LateUpdate() override { ++lateUpdates; }
};


// A screen that slides something in from wherever its code runs; the completion touches the
// screen, as a real one would.
class SlidingPanel : public Component {
 public:
  // The place Slide() is called from. Each leads into the panel's code by another road, and the
  // tween has to be tied to the panel on all of them.
  enum class From { Start, Update, DelayedCall, Routine, Completion };
  From from = From::Start;
  // Points at a counter of the test, not at a member, so it can be read when the panel is gone.
  // Set it before a slide can complete, since the callback uses it without a check.
  int* completed = nullptr;
  TweenHandle made;

  void Slide() {
    // Both lambdas write through this, so the tween must not outlive the panel. No target is set
    // here: the tie has to come from the component whose code makes the tween.
    made = Tweens::Value(0.0f, 1.0f, 0.5f, [this](float v) { shown = v; }).OnComplete([this] { ++*completed; });
  }
  float shown = 0;

 protected:
  void Start() override {
    switch (from) {
      case From::Start: Slide(); break;
      case From::DelayedCall: Invoke("slide", 0.0f, [this] { Slide(); }); break;
      case From::Routine:
        StartRoutine([this]() -> Routine {
          co_await NextFrame();
          Slide();
        });
        break;
      case From::Completion:
        // Slide() runs from a tween's completion here, not from a component method, so the tie to
        // the panel has to pass on through this first tween.
        Tweens::Value(0.0f, 1.0f, 0.0f, [](float) {}).OnComplete([this] { Slide(); });
        break;
      case From::Update: break;
    }
  }
  void Update() override {
    // The empty handle keeps it to one slide; without that test a new tween would start on each
    // frame and replace the handle.
    if (from == From::Update && made.empty()) Slide();
  }
};

TEST_F(TweenTest, ATweenStartedForAComponentEndsWithItWhereverItsCodeRan) {
  const SlidingPanel::From cases[] = {SlidingPanel::From::Start, SlidingPanel::From::Update, SlidingPanel::From::DelayedCall,
                                SlidingPanel::From::Routine, SlidingPanel::From::Completion};
  for (SlidingPanel::From from : cases) {
    SCOPED_TRACE(static_cast<int>(from));
    int completed = 0;
    Object& screen = engine.CreateObject("Screen");
    auto& slider = screen.AddComponent<SlidingPanel>();
    // Set after AddComponent, which relies on Start running in the frames stepped below and not
    // inside that call.
    slider.from = from;
    slider.completed = &completed;
    // Enough frames for the slower roads, such as the routine that waits for the next frame, to
    // reach Slide(), and far fewer than the 30 that the slide takes.
    engine.StepFrames(3);
    ASSERT_TRUE(slider.made.IsActive());
    // Copied out because slider goes with the screen, while a handle may still be asked
    // afterwards.
    TweenHandle made = slider.made;
    engine.Destroy(&screen);  // leaving the screen within the slide
    engine.StepFrames(60);
    EXPECT_FALSE(made.IsActive());
    EXPECT_EQ(completed, 0);
  }
  // Kill with completion on a tween whose component is gone only stops it.
  int completed = 0;
  Object& screen = engine.CreateObject("Screen");
  auto& slider = screen.AddComponent<SlidingPanel>();
  slider.completed = &completed;
  engine.Step(kFrame);
  TweenHandle made = slider.made;
  engine.Destroy(&screen);
  engine.Step(kFrame);
  made.Kill(true);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(log->Contains(LogLevel::Error, "Tween"));
}

TEST_F(TweenTest, ATweenStartedOutsideAnyComponentOrForALiveOneCompletes) {
  int completed = 0;
  Object& screen = engine.CreateObject("Screen");
  auto& slider = screen.AddComponent<SlidingPanel>();
  slider.completed = &completed;
  TweenHandle loose = Tweens::Value(0.0f, 1.0f, 0.5f, [](float) {}).OnComplete([&] { ++completed; });
  engine.StepFrames(40);
  // One completion is loose's and the other the panel's: from is left at Start, so it slides by
  // itself, and 40 frames outlast both.
  EXPECT_EQ(completed, 2);
  EXPECT_EQ(slider.shown, 1.0f);
  EXPECT_FALSE(loose.IsActive());
  // Another component's destruction ends neither.
  Object& other = engine.CreateObject("Other");
  other.AddComponent<Ticker>();
  // Started from the test body. The object destroyed next has a component too, but no part in
  // making this tween, so the third completion still comes.
  slider.Slide();
  engine.Destroy(&other);
  engine.StepFrames(40);
  EXPECT_EQ(completed, 3);
}

// ---------------------------------------------------------------- failures

TEST_F(TweenTest, ExceptionInACallbackIsLoggedAndKillsOnlyThatTween) {
  auto& ticker = car.AddComponent<Ticker>();
  float other = 0;
  TweenHandle bad = Tweens::MoveX(car, 1.0f, 1.0f).OnUpdate([] { throw std::runtime_error("wheel fell off"); });
  // Has no target, so the check further down looks for the exception's text and not for an object
  // name.
  TweenHandle loose = Tweens::Value(0.0f, 1.0f, 1.0f, [](float) {}).OnStart([] { throw std::runtime_error("no fuel"); });
  TweenHandle good = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { other = v; });
  engine.StepFrames(30);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "Tween of 'Car': wheel fell off"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "no fuel"));
  // Two errors over 30 frames: a tween that throws ends there and then, or bad would log one for
  // each update.
  EXPECT_EQ(log->Count(LogLevel::Error), 2u);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_FALSE(loose.IsActive());
  EXPECT_TRUE(good.IsActive());
  EXPECT_NEAR(other, 0.5f, 1e-4f);
  EXPECT_EQ(ticker.lateUpdates, 30);  // the frames went on
}

// ---------------------------------------------------------------- sequences

TEST_F(TweenTest, SequencePlacesAppendJoinInsertIntervalsAndCallbacks) {
  std::vector<std::string> events;
  // Makes a callback that writes its label down, so events shows the order in which the parts
  // ended.
  auto note = [&](const char* what) { return [&events, what] { events.push_back(what); }; };
  // Append places a part at the end so far, Join at the start of the part appended last, Insert at
  // a given time. The joined and inserted parts are over before 1 s, so they do not push the
  // second Append back.
  SequenceHandle s = Tweens::Sequence()
                         .Append(Tweens::MoveX(car, 1.0f, 1.0f).OnComplete(note("x")))       // 0 .. 1
                         .Join(Tweens::MoveY(car, 2.0f, 0.5f).OnComplete(note("y")))         // 0 .. 0.5
                         .Append(Tweens::MoveX(car, 3.0f, 0.5f).OnComplete(note("x2")))      // 1 .. 1.5
                         .Insert(0.25f, Tweens::Scale(car, 2.0f, 0.25f).OnComplete(note("scale")))  // 0.25 .. 0.5
                         .AppendInterval(0.5f)                                               // .. 2
                         .AppendCallback(note("callback"))
                         .OnComplete(note("done"));
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  engine.StepFrames(15);  // 0.25 s
  // 0.25 s is half of the joined move to 2. The inserted scale begins at this very moment, so it
  // has changed nothing yet.
  EXPECT_NEAR(y(), 1.0f, 1e-3f);
  EXPECT_EQ(car.transform().localScale(), Vec3::one());
  engine.StepFrames(15);  // 0.5 s
  EXPECT_EQ(y(), 2.0f);
  EXPECT_EQ(car.transform().localScale(), Vec3(2, 2, 2));
  // These two end on the same frame; y, which was placed first, reports first.
  EXPECT_EQ(events, (std::vector<std::string>{"y", "scale"}));
  engine.StepFrames(45);  // 1.25 s: the second move starts from the first one's end
  // Half way from 1 to 3. A start read when the part was made, at 0, would give 1.5.
  EXPECT_NEAR(car.transform().position().x, 2.0f, 1e-3f);
  EXPECT_EQ(events.size(), 3u);
  // Frame 119: the four tweens are over, while the callback and the completion sit at 2 s and need
  // one more frame.
  engine.StepFrames(44);
  EXPECT_EQ(events.size(), 4u);
  EXPECT_TRUE(s.IsActive());
  engine.Step(kFrame);  // 2 s
  EXPECT_EQ(events, (std::vector<std::string>{"y", "scale", "x", "x2", "callback", "done"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceLoopsRestartFromTheStartAndYoyoBack) {
  int calls = 0;
  Tweens::Sequence()
      .Append(Tweens::MoveX(car, 1.0f, 0.5f))
      .Append(Tweens::MoveX(car, 3.0f, 0.5f))
      .AppendCallback([&] { ++calls; })
      .SetLoops(2);
  engine.StepFrames(66);  // 1.1 s: into the second loop
  EXPECT_EQ(calls, 1);
  // Six frames into the second loop are 0.1 s of a 0.5 s move, so 0.2 of the way from 0 to 1. The
  // first part replays from its own start and not from the 3 where the loop ended.
  EXPECT_NEAR(car.transform().position().x, 0.2f, 1e-3f);
  engine.StepFrames(54);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(car.transform().position().x, 3.0f);

  float v = 0;
  Tweens::Sequence()
      .Append(Tweens::Value(0.0f, 1.0f, 0.5f, [&](float x) { v = x; }))
      .Append(Tweens::Value(1.0f, 4.0f, 0.5f, [&](float x) { v = x; }))
      .SetLoops(2, LoopType::Yoyo);
  engine.StepFrames(75);  // 1.25 s: half way back through the second part
  // The way back plays the second part first, from 4 down to 1, and its middle is 2.5.
  EXPECT_NEAR(v, 2.5f, 1e-3f);
  engine.StepFrames(45);
  EXPECT_NEAR(v, 0.0f, 1e-3f);
}

TEST_F(TweenTest, SequenceInsideASequenceFollowsItsClock) {
  int innerDone = 0, outerDone = 0;
  SequenceHandle inner =
      Tweens::Sequence().Append(Tweens::MoveX(car, 1.0f, 0.5f)).AppendCallback([&] { ++innerDone; });
  SequenceHandle outer = Tweens::Sequence()
                             .AppendInterval(0.5f)
                             .Append(inner)
                             .Append(Tweens::MoveX(car, 5.0f, 0.5f))
                             .OnComplete([&] { ++outerDone; });
  // The interval, the inner sequence and the last move take half a second each.
  EXPECT_FLOAT_EQ(outer.Duration(), 1.5f);
  engine.StepFrames(45);  // 0.75 s
  // 0.75 s on the outer clock is 0.25 s on the inner one, half of the move to 1.
  EXPECT_NEAR(car.transform().position().x, 0.5f, 1e-3f);
  engine.StepFrames(15);
  EXPECT_EQ(innerDone, 1);
  engine.StepFrames(30);
  EXPECT_EQ(outerDone, 1);
  EXPECT_EQ(car.transform().position().x, 5.0f);
  // The inner handle has ended along with the sequence that played it.
  EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, DestroyedTargetInANestedSequenceStopsOnlyItsPartWhenTheOuterLoopRestarts) {
  Object& bus = engine.CreateObject("Bus");
  // The bus moves from 0 to 0.25 s and the car from 0.25 to 0.5 s; with the interval below, one
  // outer loop lasts a second.
  SequenceHandle inner = Tweens::Sequence().Append(Tweens::MoveX(bus, 1.0f, 0.25f)).Append(Tweens::MoveX(car, 1.0f, 0.25f));
  int loops = 0, done = 0;
  Tweens::Sequence()
      .Append(inner)
      .AppendInterval(0.5f)
      .SetLoops(3)
      .OnStepComplete([&] { ++loops; })
      .OnComplete([&] { ++done; });
  engine.StepFrames(42);  // 0.7 s: the inner sequence is over, the outer one waits out its interval
  engine.Destroy(&bus);
  engine.StepFrames(36);  // 1.3 s: into the second loop, which rewound the inner sequence
  EXPECT_EQ(loops, 1);
  // 0.3 s into the loop is 0.05 s into the car's quarter second, a fifth of the way. The lost bus
  // part keeps its time slot; without it the car would already be at 1.
  EXPECT_NEAR(car.transform().position().x, 0.2f, 1e-3f);  // the car's part plays again
  engine.StepFrames(60 * 2);
  EXPECT_EQ(loops, 3);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(log->Contains(LogLevel::Error, ""));
}

TEST_F(TweenTest, SequenceRefusesPlayingTweensAndPartsBelongToIt) {
  TweenHandle running = Tweens::MoveX(car, 1.0f, 1.0f);
  // This step sets running going, which is why the sequence refuses it; part is made afterwards
  // and is still fresh.
  engine.Step(kFrame);
  TweenHandle part = Tweens::MoveY(car, 1.0f, 1.0f);
  SequenceHandle s = Tweens::Sequence().Append(running).Append(part);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "already playing"));
  // The refused tween takes up no time, so the length is that of part alone.
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  part.Kill();  // a part is controlled through its sequence
  EXPECT_TRUE(part.IsActive());
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "part of a sequence"));
  s.Kill();
  EXPECT_FALSE(part.IsActive());
  // The one left is running: it was not taken in, so the sequence's kill did not reach it.
  EXPECT_EQ(engine.tweens().activeCount(), 1u);
}

// ---------------------------------------------------------------- values, paths, curves

TEST_F(TweenTest, ValuesColoursRelativeAndEase) {
  Color c = Color::white();
  // The getter supplies the start value and the setter receives each step. Fade below works the
  // same way but changes alpha alone.
  Tweens::To([&] { return c; }, [&](Color x) { c = x; }, Color::black(), 1.0f);
  Color fade = Color::red();
  Tweens::Fade([&] { return fade; }, [&](Color x) { fade = x; }, 0.0f, 1.0f);
  car.transform().SetLocalScale({1, 2, 1});
  // Relative makes the 1 an amount to add: y goes from 2 to 3 and is at 2.5 half way.
  Tweens::ScaleY(car, 1.0f, 1.0f).SetRelative();
  Tweens::Rotate(car, 90.0f, 1.0f).SetEase(Ease::InQuad);
  engine.StepFrames(30);
  EXPECT_NEAR(c.r, 0.5f, 1e-3f);
  EXPECT_EQ(c.a, 1.0f);
  EXPECT_NEAR(fade.a, 0.5f, 1e-3f);
  EXPECT_EQ(fade.r, 1.0f);
  EXPECT_NEAR(car.transform().localScale().y, 2.5f, 1e-3f);
  // InQuad at half time is 0.5 x 0.5 = 0.25, and a quarter of 90 is 22.5.
  EXPECT_NEAR(car.transform().eulerAngles().z, 22.5f, 1e-2f);
  engine.StepFrames(30);
  EXPECT_EQ(c, Color::black());
  EXPECT_EQ(car.transform().localScale(), Vec3(1, 3, 1));
  EXPECT_EQ(car.transform().eulerAngles().z, 90.0f);
}

TEST_F(TweenTest, BezierAndPathMoves) {
  car.transform().SetPosition({0, 0, 0});
  // The curve starts at the car's position, so these are the two control points and the end. Half
  // way, x is (0 + 0 + 12 + 4) / 8 = 2 and y is (0 + 12 + 12 + 0) / 8 = 3.
  Tweens::MoveBezier(car, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}, 1.0f);
  Object& bus = engine.CreateObject("Bus");
  // The legs from the bus's start are 1 and 2 long, so half of the length is 1.5. Equal time for
  // each leg would put it at 1 instead.
  Tweens::MovePath(bus, {{1, 0, 0}, {3, 0, 0}}, 1.0f, PathType::Linear);
  Object& van = engine.CreateObject("Van");
  van.transform().SetPosition({10, 0, 0});
  // Relative points count from the van's own place: it ends at 10 + 2 = 12.
  Tweens::MovePath(van, {{1, 1, 0}, {2, 0, 0}}, 1.0f).SetRelative();
  engine.StepFrames(30);
  // (p0 + 3 p1 + 3 p2 + p3) / 8
  EXPECT_NEAR(car.transform().position().x, 2.0f, 1e-3f);
  EXPECT_NEAR(car.transform().position().y, 3.0f, 1e-3f);
  EXPECT_NEAR(bus.transform().position().x, 1.5f, 1e-3f);  // constant speed over unequal legs
  engine.StepFrames(30);
  EXPECT_EQ(car.transform().position(), Vec3(4, 0, 0));
  EXPECT_EQ(bus.transform().position(), Vec3(3, 0, 0));
  EXPECT_EQ(van.transform().position(), Vec3(12, 0, 0));

  // Here the starting point is listed with the others, so of three points the middle one falls at
  // 0.5.
  TweenPath round(PathType::CatmullRom, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  Vec3 mid = round.Evaluate(0.5f);
  EXPECT_NEAR(mid.x, 1.0f, 1e-4f);  // passes through its waypoints
  EXPECT_NEAR(mid.y, 1.0f, 1e-4f);
}

TEST(EasingTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  for (Ease e : kAllEases) {
    SCOPED_TRACE(ToString(e));
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    // Times outside 0 to 1 are held at the ends, also for eases that overshoot in between.
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(e, 2.0f), 1.0f);
    // And gets there continuously (Circ is steepest there: sqrt(2e-6) off).
    EXPECT_NEAR(Evaluate(e, 1e-6f), 0.0f, 2e-3f);
    EXPECT_NEAR(Evaluate(e, 1.0f - 1e-6f), 1.0f, 2e-3f);
    EXPECT_EQ(EaseFromName(ToString(e)), e);
  }
  // A time that is not a number counts as the start, so it does not spread into the tweened value.
  EXPECT_EQ(Evaluate(Ease::OutQuad, std::nanf("")), 0.0f);
  // An unmatched name gives no value instead of falling back to some ease.
  EXPECT_FALSE(EaseFromName("outback").has_value());
}

TEST(EasingTest, MidpointsMatchHandComputedValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // For example, OutQuint at 0.5 is 1 - 0.5^5 = 0.96875, InExpo is 2^-5 = 0.03125, and InBounce is
  // 1 - OutBounce(0.5) = 0.234375. The InOut rows use 0.25 because at 0.5 they give 0.5 whatever
  // the power.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},          {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},     {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},   {Ease::InQuart, 0.5f, 0.0625f},    {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InSine, 0.5f, 0.29289322f},    {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},      {Ease::InCirc, 0.5f, 0.13397460f}, {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},    {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutElastic, 0.5f, 1.015625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.ease));
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
  }
  // An InOut ease joins two mirrored halves, which have to meet at one half.
  for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutQuint, Ease::InOutExpo, Ease::InOutCirc,
                 Ease::InOutBack, Ease::InOutElastic, Ease::InOutBounce}) {
    SCOPED_TRACE(ToString(e));
    EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-5f);
  }
}

TEST(AnimationCurveTest, LinearAndSmoothKeys) {
  AnimationCurve line({{0, 0}, {1, 2}, {2, 0}}, CurveInterpolation::Linear);
  // The middle of the climb from 0 to 2, and next the middle of the fall back to 0, both 1.
  EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 1.0f);
  EXPECT_FLOAT_EQ(line.Evaluate(-1.0f), 0.0f);  // held at the ends
  EXPECT_FLOAT_EQ(line.Evaluate(3.0f), 0.0f);

  // Flat ends: 3s^2 - 2s^3.
  AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // 3 x 0.0625 - 2 x 0.015625 = 0.15625.
  EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 0.15625f);
  // Given tangents: slope 1 leaving 0 and arriving at 1 makes a straight line.
  AnimationCurve tangents({{0, 0, 0, 1}, {1, 1, 1, 0}}, CurveInterpolation::Smooth, false);
  EXPECT_FLOAT_EQ(tangents.Evaluate(0.3f), 0.3f);

  // Samples are spread evenly over 0 to 1, so the keys lie at 0, 0.5 and 1, and 0.25 is half way
  // up to the middle one.
  AnimationCurve samples = AnimationCurve::FromSamples({0, 1, 0}, CurveInterpolation::Linear);
  EXPECT_FLOAT_EQ(samples.Evaluate(0.25f), 0.5f);
  samples.AddKey({0.5f, 3});  // replaces the key at 0.5
  EXPECT_EQ(samples.keys().size(), 3u);
  EXPECT_FLOAT_EQ(samples.Evaluate(0.5f), 3.0f);
  // A curve without keys gives 0.
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
}

TEST_F(TweenTest, CurveAsEase) {
  float v = 0;
  Tweens::Value(0.0f, 10.0f, 1.0f, [&](float x) { v = x; })
      .SetEase(AnimationCurve({{0, 0}, {0.5f, 1.2f}, {1, 1}}, CurveInterpolation::Linear));
  engine.StepFrames(30);
  // The curve is at 1.2 here and 10 x 1.2 = 12: a curve may carry the value past its end, and it
  // settles at 10 because the last key is 1.
  EXPECT_NEAR(v, 12.0f, 1e-3f);
  engine.StepFrames(30);
  EXPECT_EQ(v, 10.0f);
}

}  // namespace
}  // namespace engine
