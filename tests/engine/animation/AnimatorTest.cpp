#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/scene/Content.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A car's lock animation, trimmed: idle, a hit that strikes at 0.25 s, a run that needs a bool and
// a speed, and a counter that any state reaches once "Moves" is above 2.
constexpr const char* kLockController = R"({
  "name": "Lock",
  "parameters": [
    {"name": "Hit", "type": "trigger"},
    {"name": "Moves", "type": "int"},
    {"name": "Moving", "type": "bool"},
    {"name": "Speed", "type": "float", "default": 0.25}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1.0, "loop": true, "events": [{"time": 0, "function": "IdleLoop"}]},
    {"name": "Attack", "length": 0.5, "events": [{"time": 0.25, "function": "OnHit", "int": 3, "string": "boom", "float": 1.5}]},
    {"name": "Run", "length": 1.0, "loop": true},
    {"name": "Counting", "length": 1.0}
  ],
  "transitions": [
    {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Hit", "mode": "if"}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0},
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Moving", "mode": "if"},
                                                {"parameter": "Speed", "mode": "greater", "threshold": 0.5}]},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Moving", "mode": "ifNot"}]},
    {"from": "AnyState", "to": "Counting", "canTransitionToSelf": false,
     "conditions": [{"parameter": "Moves", "mode": "greater", "threshold": 2}]}
  ]
})";

struct Call {
  std::string name;
  long frame;
  AnimationEvent event;
};

class Recorder : public AnimationEventReceiver {
 public:
  std::vector<Call> calls;

 protected:
  void Awake() override {
    for (const char* n : {"OnHit", "IdleLoop"})
      RegisterAnimationEvent(n, [this, n](const AnimationEvent& e) { calls.push_back({n, engine().time().frameCount, e}); });
  }
};

std::shared_ptr<const AnimatorController> Controller(const char* json) {
  auto r = AnimatorController::Parse(json, "test");
  EXPECT_TRUE(r.ok()) << r.error;
  return r.controller;
}

struct AnimatorFixture : ::testing::Test {
  Engine eng;
  Object& obj = eng.CreateObject("Lock");
  Recorder& recorder = obj.AddComponent<Recorder>();
  Animator& animator = obj.AddComponent<Animator>();

  void SetUp() override { animator.SetController(Controller(kLockController)); }

  long FramesUntil(const std::function<bool()>& done) {
    long start = eng.time().frameCount;
    EXPECT_TRUE(eng.RunUntil(done, 600));
    return eng.time().frameCount - start;
  }
  std::vector<long> FramesOf(const std::string& name) const {
    std::vector<long> out;
    for (auto& c : recorder.calls)
      if (c.name == name) out.push_back(c.frame);
    return out;
  }
};

}  // namespace

TEST_F(AnimatorFixture, ClipEventCallsTheNamedOperationOnTheFrameItsTimeIsReached) {
  EXPECT_EQ(animator.currentStateName(), "Idle");
  animator.SetTrigger("Hit");
  eng.Step(1.0f / 60);  // frame 1: the trigger takes Idle to Attack, whose clip starts at 0
  EXPECT_EQ(animator.currentStateName(), "Attack");
  EXPECT_FALSE(animator.IsTriggerSet("Hit"));

  eng.StepFrames(14);  // 14/60 s into the clip: not yet
  EXPECT_TRUE(FramesOf("OnHit").empty());
  eng.Step(1.0f / 60);  // frame 16: 0.25 s
  ASSERT_EQ(FramesOf("OnHit"), std::vector<long>{16});
  const AnimationEvent& e = recorder.calls.back().event;
  EXPECT_EQ(e.intParameter, 3);
  EXPECT_EQ(e.stringParameter, "boom");
  EXPECT_FLOAT_EQ(e.floatParameter, 1.5f);
  EXPECT_EQ(e.stateName, "Attack");

  // The clip ends at frame 31 (0.5 s) and the exit-time transition goes back to Idle, whose event
  // at time 0 comes on its first step.
  eng.StepFrames(14);
  EXPECT_EQ(animator.currentStateName(), "Attack");
  eng.Step(1.0f / 60);
  EXPECT_EQ(animator.currentStateName(), "Idle");
  eng.Step(1.0f / 60);
  EXPECT_EQ(FramesOf("IdleLoop").back(), 32);
  EXPECT_EQ(FramesOf("OnHit").size(), 1u);
}

TEST_F(AnimatorFixture, LoopingClipDeliversItsEventsOncePerLoop) {
  // 2.5 s of Idle: loops begin at 0 s (delivered on the first step), 1 s and 2 s (reached on
  // frames 60 and 120).
  eng.StepFrames(150);
  EXPECT_EQ(FramesOf("IdleLoop"), (std::vector<long>{1, 60, 120}));
}

TEST_F(AnimatorFixture, TriggerSetDuringARunningClipWaitsForTheNextTransitionThatUsesIt) {
  animator.SetTrigger("Hit");
  eng.StepFrames(5);
  ASSERT_EQ(animator.currentStateName(), "Attack");
  animator.SetTrigger("Hit");  // no transition out of Attack uses it: it stays set
  eng.StepFrames(10);
  EXPECT_TRUE(animator.IsTriggerSet("Hit"));
  EXPECT_EQ(animator.currentStateName(), "Attack");

  std::vector<std::string> entered;
  animator.stateEntered().Connect([&](const std::string& s) { entered.push_back(s); });
  EXPECT_EQ(FramesUntil([&] { return entered.size() >= 2; }), 17);  // Idle at the end of the clip, then Attack
  EXPECT_EQ(entered, (std::vector<std::string>{"Idle", "Attack"}));
  EXPECT_FALSE(animator.IsTriggerSet("Hit"));
  // ResetTrigger takes back a trigger that was never used.
  animator.SetTrigger("Hit");
  animator.ResetTrigger("Hit");
  EXPECT_FALSE(animator.IsTriggerSet("Hit"));
}

TEST_F(AnimatorFixture, ParameterConditionsChooseTheTransition) {
  animator.SetBool("Moving", true);  // the speed (default 0.25) is still too low
  eng.StepFrames(3);
  EXPECT_EQ(animator.currentStateName(), "Idle");
  animator.SetFloat("Speed", 0.75f);
  eng.Step(1.0f / 60);
  EXPECT_EQ(animator.currentStateName(), "Run");
  animator.SetBool("Moving", false);
  eng.Step(1.0f / 60);
  EXPECT_EQ(animator.currentStateName(), "Idle");

  // AnyState: "Moves" above 2 leads to Counting from wherever, and only once (no self transition).
  int entries = 0;
  animator.stateEntered().Connect([&](const std::string& s) { entries += s == "Counting"; });
  animator.SetInteger("Moves", 2);
  eng.Step(1.0f / 60);
  EXPECT_EQ(animator.currentStateName(), "Idle");
  animator.SetInteger("Moves", 3);
  eng.StepFrames(10);
  EXPECT_EQ(animator.currentStateName(), "Counting");
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(animator.GetInteger("Moves"), 3);
}

TEST_F(AnimatorFixture, PlaySpeedAndFinishNotice) {
  ASSERT_TRUE(animator.Play("Counting"));
  EXPECT_EQ(animator.currentStateName(), "Counting");  // at once, as the bubble reads its length right after
  EXPECT_FLOAT_EQ(animator.currentStateLength(), 1.0f);
  EXPECT_EQ(animator.GetCurrentClipCount(), 1);
  int finished = 0;
  animator.stateFinished().Connect([&](const std::string& s) { finished += s == "Counting"; });
  animator.SetSpeed(2);
  eng.StepFrames(29);
  EXPECT_EQ(finished, 0);
  eng.Step(1.0f / 60);  // 30 frames at double speed: the end of the 1 s clip
  EXPECT_EQ(finished, 1);
  eng.StepFrames(30);
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(animator.normalizedTime(), 2.0f, 1e-4f);

  ScopedLogCapture log;
  EXPECT_FALSE(animator.Play("Nowhere"));
  animator.SetTrigger("Nope");
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "'Nowhere' could not be found"));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "parameter 'Nope' does not exist"));
}

TEST_F(AnimatorFixture, ShowingTheObjectAgainStartsOverFromTheDefaultState) {
  animator.SetInteger("Moves", 5);
  eng.StepFrames(2);
  ASSERT_EQ(animator.currentStateName(), "Counting");
  obj.SetActive(false);
  eng.StepFrames(2);
  EXPECT_FALSE(animator.Play("Run"));  // not running while hidden
  obj.SetActive(true);
  EXPECT_EQ(animator.currentStateName(), "Idle");
  EXPECT_EQ(animator.GetInteger("Moves"), 0);
}

TEST_F(AnimatorFixture, EventWithoutReceiverIsLoggedAndEventsStopWhenTheStateChanges) {
  // An event whose operation changes the state: the events after it in the old clip do not come.
  auto c = Controller(R"({
    "parameters": [],
    "states": [
      {"name": "A", "length": 1, "events": [{"time": 0.1, "function": "Jump"}, {"time": 0.1, "function": "OnHit"},
                                            {"time": 0.2, "function": "Unheard"}]},
      {"name": "B", "length": 1}
    ]})");
  animator.SetController(c);
  recorder.RegisterAnimationEvent("Jump", [&] { animator.Play("B"); });
  eng.StepFrames(6);
  EXPECT_EQ(animator.currentStateName(), "B");
  EXPECT_TRUE(FramesOf("OnHit").empty());

  ScopedLogCapture log;
  animator.Play("A");
  recorder.UnregisterAnimationEvent("Jump");
  eng.StepFrames(13);
  EXPECT_EQ(FramesOf("OnHit").size(), 1u);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "'Jump' of state 'A' on 'Lock' has no receiver"));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "'Unheard' of state 'A' on 'Lock' has no receiver"));
}

namespace {
// Lowers an int parameter on every update of its state, as the menu's counters do.
struct CountDown : AnimatorStateBehaviour {
  std::string parameter;
  int enters = 0, exits = 0;
  void OnStateEnter(Animator&) override { ++enters; }
  void OnStateUpdate(Animator& a) override { a.SetInteger(parameter, a.GetInteger(parameter) - 1); }
  void OnStateExit(Animator&) override { ++exits; }
};
}  // namespace

TEST_F(AnimatorFixture, StateBehavioursNamedInTheControllerRunOnEnterUpdateAndExit) {
  AnimatorStateBehaviour::Register("CountDown", [](const nlohmann::json& f) {
    auto b = std::make_shared<CountDown>();
    b->parameter = f.at("intValue").get<std::string>();
    return b;
  });
  animator.SetController(Controller(R"({
    "parameters": [{"name": "Left", "type": "int", "default": 3}],
    "states": [{"name": "Tick", "length": 1, "loop": true, "behaviours": [{"type": "CountDown", "intValue": "Left"}]},
               {"name": "Done"}],
    "transitions": [{"from": "Tick", "to": "Done", "conditions": [{"parameter": "Left", "mode": "equals", "threshold": 0}]}]
  })"));
  auto* b = animator.GetStateBehaviour<CountDown>("Tick");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->enters, 1);
  eng.StepFrames(2);
  EXPECT_EQ(animator.GetInteger("Left"), 1);
  eng.Step(1.0f / 60);
  EXPECT_EQ(animator.currentStateName(), "Done");
  EXPECT_EQ(animator.GetCurrentClipCount(), 0);  // a state without a clip
  EXPECT_EQ(b->exits, 1);
}

// A clearing cloud: its alpha falls over the clip, a child's scale pulses in a loop, and the end
// of the fade holds its last value.
TEST(AnimatorCurvesTest, CurvesSetTheirPropertiesAlongTheClipOnTheObjectAndItsChildren) {
  Engine eng;
  Object& cloud = eng.CreateObject("Cloud");
  auto& group = cloud.AddComponent<CanvasGroup>();
  Object& puff = eng.CreateObject("Puff");
  puff.transform().SetParent(&cloud.transform(), false);
  auto& sprite = puff.AddComponent<SpriteRenderer>();
  auto& animator = cloud.AddComponent<Animator>();
  animator.SetController(Controller(R"({
    "parameters": [{"name": "Start", "type": "trigger"}],
    "states": [
      {"name": "Idle", "length": 1, "loop": true,
       "curves": [{"property": "scale", "path": "Puff", "keys": [[0, 1], [0.5, 2], [1, 1]]}]},
      {"name": "Clear", "length": 1,
       "curves": [{"property": "alpha", "keys": [[0, 1], [1, 0]]},
                  {"property": "alpha", "path": "Puff", "keys": [[0, 1], [0.5, 0]]},
                  {"property": "active", "path": "Puff", "keys": [[0, 1], [0.75, 0]]},
                  {"property": "rotation", "path": "Missing", "keys": [[0, 0], [1, 90]]}]}
    ],
    "transitions": [{"from": "Idle", "to": "Clear", "conditions": [{"parameter": "Start", "mode": "if"}]}]
  })"));
  const auto steps = [&](int n) {
    for (int i = 0; i < n; ++i) eng.Step(0.25f);
  };
  steps(1);  // Idle entered when the controller was set: 0.25 s in
  EXPECT_NEAR(puff.transform().localScale().x, 1.5f, 1e-4);
  steps(4);  // looped: 0.25 s into the second pass
  EXPECT_NEAR(puff.transform().localScale().y, 1.5f, 1e-4);
  EXPECT_FLOAT_EQ(puff.transform().localScale().z, 1.0f);

  animator.SetTrigger("Start");
  steps(1);  // switches to Clear, which applies its first keys at once
  EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
  steps(1);
  EXPECT_NEAR(group.alpha(), 0.75f, 1e-4);
  EXPECT_NEAR(sprite.color().a, 0.5f, 1e-4);
  steps(1);
  EXPECT_TRUE(puff.activeSelf());  // "active" holds its key until the next one
  steps(1);
  EXPECT_FALSE(puff.activeSelf());
  steps(1);
  EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
  EXPECT_FLOAT_EQ(sprite.color().a, 0.0f);
  steps(4);  // past the end the last value holds
  EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
}

TEST(AnimatorControllerTest, FaultyControllersAreRefusedWithAReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {R"({"states": []})", "no states"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})", "unknown state \"B\""},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})", "neither conditions nor an exit time"},
      {R"({"parameters": [{"name": "T", "type": "trigger"}], "states": [{"name": "A"}],
          "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "T", "mode": "greater"}]}]})",
       "does not suit parameter \"T\""},
      {R"({"states": [{"name": "A", "length": 0.5, "events": [{"time": 0.6, "function": "F"}]}]})", "outside the clip"},
      {R"({"states": [{"name": "A"}], "defaultState": "B"})", "default state \"B\""},
      {R"({"parameters": [{"name": "P", "type": "colour"}], "states": [{"name": "A"}]})", "unknown parameter type"},
      {R"({"states": [{"name": "A", "length": "long"}]})", "must be a number"},
      {R"({"states": [{"name": "A", "curves": [{"property": "alpha", "keys": [[0, 1]]}]}]})", "curves but no clip length"},
      {R"({"states": [{"name": "A", "length": 1, "curves": [{"property": "colour", "keys": [[0, 1]]}]}]})",
       "unknown property \"colour\""},
      {R"({"states": [{"name": "A", "length": 1, "curves": [{"property": "alpha", "keys": [[0, 1], [1.5, 0]]}]}]})",
       "outside the clip"},
      {R"({"states": [{"name": "A", "length": 1, "curves": [{"property": "scale", "keys": [[0]]}]}]})", "[seconds, value]"},
      {R"({"states": [{"name": "A", "length": 1, "curves": [{"property": "scale", "keys": []}]}]})", "has no keys"},
  };
  for (const Case& c : cases) {
    auto r = AnimatorController::Parse(c.json, "bad");
    EXPECT_FALSE(r.ok()) << c.json;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
  }
}

TEST(AnimatorControllerTest, EveryControllerOfTheContentFolderLoads) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Content::Folder() / "animators")) {
    if (entry.path().extension() != ".json") continue;
    ++count;
    EXPECT_TRUE(AnimatorController::Load(entry.path().stem().string()).ok()) << entry.path();
  }
  EXPECT_GT(count, 0);
}

TEST(AnimatorControllerTest, LoadingTakesOnlyPlainNames) {
  ScopedLogCapture log;
  EXPECT_FALSE(AnimatorController::Load("../../etc/passwd").ok());
  EXPECT_TRUE(log->Contains(LogLevel::Error, "is not allowed"));
  EXPECT_FALSE(AnimatorController::Load("NoSuchAnimator").ok());
  EXPECT_TRUE(log->Contains(LogLevel::Error, "content/animators/NoSuchAnimator.json: file not found"));
}
