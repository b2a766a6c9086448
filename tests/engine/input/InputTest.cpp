/*
 * Feeds events into the engine's input and checks what the following frames make of them. In the
 * touch, mouse and key tests an event is injected through Input::Get(), the engine is stepped, and
 * only then is the state read; what is injected between two steps shows up together in the next
 * one. The gyroscope test differs: it reads straight after injecting, with no frame between. A
 * small component records what game code sees inside its own Update, so the tests can compare that
 * with what Input reports after the step.
 */
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Writes down, in its Update, the phase of finger 0 and whether the back key went down.
class Watcher : public Component {
 public:
  // Gets one entry per Update in which finger 0 is present, so its length also tells how many
  // frames the touch lasted.
  std::vector<TouchPhase> phases;
  int backPresses = 0;

 protected:
  void Update() override {
    auto& in = Input::Get();
    // FindTouch goes by finger id and gives null when that finger is not on the screen; GetTouch
    // goes by position in the list.
    if (const Touch* t = in.FindTouch(0)) phases.push_back(t->phase);
    if (in.GetKeyDown(Key::Escape)) ++backPresses;
  }
};

TEST(Input, TouchInjectedBeforeAFrameIsSeenInThatFramesUpdates) {
  Engine e;
  auto& w = e.CreateObject("watcher").AddComponent<Watcher>();
  e.Step(1 / 60.0f);  // Start runs
  auto& in = Input::Get();

  in.InjectTouchDown(0, {100, 200});
  e.Step(1 / 60.0f);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.GetTouch(0).position, (Vec2{100, 200}));
  EXPECT_TRUE(in.GetMouseButtonDown(0));  // the first finger also drives mouse button 0

  e.Step(1 / 60.0f);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButton(0));

  in.InjectTouchMove(0, {110, 200});
  // From (100, 200) through (110, 200) to (130, 210), the frame's delta is (30, 10), not the (20,
  // 10) of the last move alone.
  in.InjectTouchMove(0, {130, 210});  // two moves in one frame merge
  e.Step(1 / 60.0f);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{30, 10}));
  EXPECT_EQ(in.mousePosition(), (Vec2{130, 210}));

  in.InjectTouchUp(0, {130, 210});
  e.Step(1 / 60.0f);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  // The Ended phase lasts one frame; the next one removes the touch.
  e.Step(1 / 60.0f);
  EXPECT_EQ(in.touchCount(), 0);
  EXPECT_THROW(in.GetTouch(0), std::out_of_range);

  // Six frames ran but only four entries exist: the first step came before the touch and the last
  // one after it was removed.
  EXPECT_EQ(w.phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Moved,
                                               TouchPhase::Ended}));
}

TEST(Input, ATapBetweenTwoFramesIsSpreadOverTwoFramesNotLost) {
  Engine e;
  auto& in = Input::Get();
  in.InjectTap(3, {5, 5});
  in.InjectTap(4, {6, 6});
  e.Step(1 / 60.0f);
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
  e.Step(1 / 60.0f);
  // Looked up by id, so this holds whatever place the fingers have in the list.
  EXPECT_EQ(in.FindTouch(3)->phase, TouchPhase::Ended);
  EXPECT_EQ(in.FindTouch(4)->phase, TouchPhase::Ended);
  e.Step(1 / 60.0f);
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, TheMouseActsAsATouchWithItsOwnFingerId) {
  Engine e;
  auto& in = Input::Get();
  in.InjectMouseDown(0, {40, 50});
  in.InjectMouseDown(1, {40, 50});
  e.Step(1 / 60.0f);
  // Two buttons are down, yet there is one touch: button 1 adds none.
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, Input::kMouseFingerId);
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButtonDown(1));
  // A real finger going down meanwhile is not the primary pointer.
  in.InjectTouchDown(0, {900, 900});
  in.InjectMouseMove({60, 50});
  e.Step(1 / 60.0f);
  EXPECT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.FindTouch(Input::kMouseFingerId)->phase, TouchPhase::Moved);
  EXPECT_EQ(in.mousePosition(), (Vec2{60, 50}));
  in.InjectMouseUp(0, {60, 50});
  e.Step(1 / 60.0f);
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  // Each button keeps its own state, so releasing button 0 leaves button 1 held.
  EXPECT_TRUE(in.GetMouseButton(1));
}

TEST(Input, BackKeyGoesDownInOneFrameAndUpInTheNext) {
  Engine e;
  auto& w = e.CreateObject("watcher").AddComponent<Watcher>();
  e.Step(1 / 60.0f);
  auto& in = Input::Get();
  in.InjectBackKey();
  e.Step(1 / 60.0f);
  EXPECT_TRUE(in.GetKeyDown(Key::Escape));
  EXPECT_TRUE(in.GetKey(Key::Escape));
  e.Step(1 / 60.0f);
  EXPECT_FALSE(in.GetKeyDown(Key::Escape));
  EXPECT_TRUE(in.GetKeyUp(Key::Escape));
  e.Step(1 / 60.0f);
  EXPECT_FALSE(in.GetKeyUp(Key::Escape));
  EXPECT_EQ(w.backPresses, 1);
  // Two presses between frames are two presses, one per frame.
  in.InjectBackKey();
  in.InjectBackKey();
  // Four frames give both presses time to go down and up, which takes the count from 1 to 3.
  e.StepFrames(4);
  EXPECT_EQ(w.backPresses, 3);
}

TEST(Input, EachEngineHasItsOwnInput) {
  {
    Engine first;
    Input::Get().InjectTouchDown(0, {1, 1});
    Input::Get().InjectBackKey();
    first.Step(1 / 60.0f);
    EXPECT_EQ(Input::Get().touchCount(), 1);
  }
  Engine second;
  // The first engine went away with finger 0 still down and the back key just pressed; neither may
  // carry over.
  second.StepFrames(2);
  EXPECT_EQ(Input::Get().touchCount(), 0);
  EXPECT_FALSE(Input::Get().GetKeyUp(Key::Escape));
}

TEST(Input, GyroscopeReadsNothingUntilEnabled) {
  Engine e;
  auto& gyro = Input::Get().gyro();
  GyroReading r;
  r.rotationRateUnbiased = {0.5f, -0.25f, 0};
  r.attitude = {0, 0, 0.7071f, 0.7071f};
  gyro.Inject(r);
  // The reading injected while disabled is hidden, not dropped: enabling shows it without a second
  // Inject.
  EXPECT_EQ(gyro.rotationRateUnbiased(), (Vec3{}));
  gyro.SetEnabled(true);
  EXPECT_EQ(gyro.rotationRateUnbiased(), (Vec3{0.5f, -0.25f, 0}));
  EXPECT_EQ(gyro.attitude(), r.attitude);
  // Missing support wins over being enabled, and the attitude falls back to its default value.
  gyro.SetSupported(false);
  EXPECT_EQ(gyro.attitude(), Attitude{});
}

}  // namespace
}  // namespace engine
