// The clip-event hooks, the button hooks and the screens' general animation: closing a
// coordinator's popup, refused closing settings, the opening's timing, the pulses.

#include "level_screen/ScreenFixture.h"
#include "level_screen/animation/AnimationOnEverywhere.h"
#include "level_screen/animation/ChangeIntValue.h"
#include "level_screen/animation/UImanager.h"
#include "level_screen/hooks/AlternativeBTNs.h"
#include "level_screen/hooks/AnimationFunctions.h"
#include "level_screen/hooks/ButtonFunctions.h"

#include "foundation/navigation/ClientCoordinator.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {

// ---- clip-event hooks

TEST_F(ScreenFixture, ClipHooksCreditMovesAndEndOneEffectEntryAtATime) {
  AnimationFunctions& hooks = eng.CreateObject("Clip").AddComponent<AnimationFunctions>();
  // The same name may stand in the list more than once, and each entry holds play back until it is
  // removed. Removing by name takes out one of them, not both.
  level->OnEffectStart("AddToMoves");
  level->OnEffectStart("AddToMoves");
  hooks.RemoveFromVFX("AddToMoves");
  EXPECT_EQ(Entries("AddToMoves"), 1) << "one entry stays: play does not resume";
  hooks.RemoveFromVFX("NotThere");
  EXPECT_EQ(Entries("AddToMoves"), 1);
  // The level starts with 7 moves, so 3 more make 10, and the number on the screen must follow in
  // the same call.
  hooks.AddToMoves(3);
  EXPECT_EQ(level->carLimit, 10);
  EXPECT_EQ(ui->numberOfMovesText->text(), "10");
}

TEST_F(ScreenFixture, AClipSendsAnObjectivePieceByItsName) {
  struct Seen {
    Ulvren::LevelData::Objective kind{};
    int scale = 0;
    // Keeps the last piece only; the position is not looked at.
    void Piece(engine::Vec3, int s, Ulvren::LevelData::Objective k) { kind = k, scale = s; }
  } seen;
  // The event holds the address of a local, so the test must unsubscribe before it returns, or a
  // later event would call into a dead object.
  EventBroker::MoveObjectAnimation.Subscribe(&seen, &Seen::Piece);
  AnimationFunctions& hooks = eng.CreateObject("Clip").AddComponent<AnimationFunctions>();
  engine::AnimationEvent event;
  event.stringParameter = "Ice";
  event.intParameter = 2;
  hooks.CallMoveObjectiveAnimation(event);
  EXPECT_EQ(seen.kind, Ulvren::LevelData::Objective::Ice);
  EXPECT_EQ(seen.scale, 2);
  // An unknown name does not drop the event: the piece is still sent, as Ambulance. The earlier
  // Ice makes this visible, since the stored kind has to change.
  event.stringParameter = "NoSuchKind";
  hooks.CallMoveObjectiveAnimation(event);
  EXPECT_EQ(seen.kind, Ulvren::LevelData::Objective::Ambulance);
  EventBroker::MoveObjectAnimation.Unsubscribe(&seen, &Seen::Piece);
}

TEST_F(ScreenFixture, ReduceFloatTakesOneOffThisAnimatorsValue) {
  auto controller = engine::AnimatorController::Parse(
      R"({"parameters": [{"name": "Speed", "type": "float", "default": 3}], "states": [{"name": "Idle"}]})", "test");
  ASSERT_TRUE(controller.ok()) << controller.error;
  engine::Object& own = eng.CreateObject("Own");
  engine::Animator& mine = own.AddComponent<engine::Animator>();
  mine.SetController(controller.controller);
  engine::Animator& other = eng.CreateObject("Other").AddComponent<engine::Animator>();
  other.SetController(controller.controller);
  AnimationFunctions& hooks = own.AddComponent<AnimationFunctions>();
  hooks.thisAnimator = engine::MakeHandle(&mine);
  hooks.animator = engine::MakeHandle(&other);
  // The value is read through thisAnimator and the result written to animator: 3 - 1 = 2 must
  // appear on the other object. The two handles point at different animators to show this.
  hooks.ReduceFloat("Speed");
  EXPECT_FLOAT_EQ(other.GetFloat("Speed"), 2.0f);
}

TEST_F(ScreenFixture, CountingDownAtEveryStepLowersTheParameterOncePerStep) {
  // The controller's text names the behaviour by its type, so the type must be registered before
  // the text is parsed.
  ChangeIntValue::Register();
  auto controller = engine::AnimatorController::Parse(R"({
      "parameters": [{"name": "N", "type": "int", "default": 10}],
      "states": [{"name": "Count", "length": 1, "loop": true,
                  "behaviours": [{"type": "ChangeIntValue", "intValue": "N", "useAt": "StateUpdate"}]}]})",
                                                      "count");
  ASSERT_TRUE(controller.ok()) << controller.error;
  engine::Animator& animator = eng.CreateObject("Counter").AddComponent<engine::Animator>();
  animator.SetController(controller.controller);
  // One step down for each frame: 10 - 4 = 6. The state lasts a second and loops, so these frames
  // stay within it.
  eng.StepFrames(4);
  EXPECT_EQ(animator.GetInteger("N"), 6);
}

// ---- buttons

struct Coins {
  bool pay = true;
  int asked = 0;
  // The amount is added before the refusal, so asked also counts requests that were not paid. An
  // empty answer stands for the refusal.
  Ulvren::CurrencyRespone Subtract(int amount) {
    asked += amount;
    if (!pay) return {};
    return {true, 100};
  }
};

// Two presses of a special-car button within 0.2 s overlap; each ends the button at its size.
TEST_F(ScreenFixture, ASpecialCarButtonSqueezesWhenPressed) {
  engine::Button* tap = ui->clownCarBtn.Get();
  // Everything below goes through this pointer, so the test stops here if the screen has no such
  // button.
  ASSERT_NE(tap, nullptr);
  engine::Object* button = &tap->gameObject();
  tap->onClick()();
  Seconds(0.1);
  EXPECT_LT(button->transform().localScale().x, 0.9f) << "squeezed";
  // The second press arrives while the button is still squeezed. If it took the size it finds as
  // the size to return to, the button would end smaller than 1.
  tap->onClick()();
  Seconds(0.5);
  EXPECT_NEAR(button->transform().localScale().x, 1.0f, 1e-4f);
  EXPECT_NEAR(button->transform().localScale().y, 1.0f, 1e-4f);
}

// The level's background drifts against the phone's turning and comes back when it turns back.
TEST_F(ScreenFixture, TheBackgroundDriftsWithThePhonesTurnAndComesBack) {
  engine::Object* background = eng.Find("Background");
  ASSERT_NE(background, nullptr);
  engine::Gyroscope& gyro = engine::Input::Get().gyro();
  gyro.SetSupported(true);
  EXPECT_TRUE(gyro.enabled()) << "the background switches the gyroscope on";
  const engine::Vec3 rest = background->transform().position();
  // No reading has been injected yet, so this half second shows that the background does not drift
  // by itself.
  Seconds(0.5);
  EXPECT_NEAR(background->transform().position().x, rest.x, 1e-4f) << "a phone held still moves nothing";
  engine::GyroReading turning;
  turning.rotationRateUnbiased = {0.5f, 1.0f, 0};
  gyro.Inject(turning);
  Seconds(0.5);
  EXPECT_LT(background->transform().position().x, rest.x - 1.0f);
  EXPECT_GT(background->transform().position().y, rest.y + 1.0f);
  // The opposite turn for the same half second must undo the drift. The return is allowed 0.5 of
  // error, less than the drift of over 1 required above, so a background that stayed away would
  // fail.
  turning.rotationRateUnbiased = {-0.5f, -1.0f, 0};
  gyro.Inject(turning);
  Seconds(0.5);
  gyro.Inject({});
  EXPECT_NEAR(background->transform().position().x, rest.x, 0.5f);
  EXPECT_NEAR(background->transform().position().y, rest.y, 0.5f);
  // The gyroscope is reached through the global Input, so its state is put back for whatever runs
  // next.
  gyro.SetSupported(false);
  gyro.SetEnabled(false);
}

TEST_F(ScreenFixture, FiveMoreMovesAreAddedOnlyWhenTheCoinsAreTaken) {
  Coins coins;
  EventBroker::SubtractCoinRequest.Subscribe(&coins, &Coins::Subtract);
  // With the modifier at 1 the price asked for five moves is 5 coins.
  scenes->gameData.coinModifier = 1;
  AlternativeBTNs& button = eng.CreateObject("FiveMoves").AddComponent<AlternativeBTNs>();
  // Refused first: the coins are asked for, but the limit stays at 7. Once they are paid the same
  // button gives 7 + 5 = 12 and returns the level to waiting for input.
  coins.pay = false;
  EXPECT_FALSE(button.Get5Moves());
  EXPECT_EQ(level->carLimit, 7);
  EXPECT_EQ(coins.asked, 5);
  coins.pay = true;
  EXPECT_TRUE(button.Get5Moves());
  EXPECT_EQ(level->carLimit, 12);
  EXPECT_EQ(level->currentState, &level->waitForInputState);
  EXPECT_EQ(ui->numberOfMovesText->text(), "12");
  EventBroker::SubtractCoinRequest.Unsubscribe(&coins, &Coins::Subtract);
}

TEST_F(ScreenFixture, TheMovesButtonGrantsThroughTheAddedMovesAnimation) {
  ButtonFunctions& buttons = eng.CreateObject("Buttons").AddComponent<ButtonFunctions>();
  // The moves are not credited at once. Two entries, one for each move, go into the effect list,
  // and the limit reaches 7 + 2 = 9 as the animation plays out. The list must end empty, because a
  // remaining entry would keep play from resuming.
  buttons.AddToMoves(2);
  EXPECT_EQ(Entries(GameUiManager::kAddToMoves), 2);
  Seconds(2);
  EXPECT_EQ(level->carLimit, 9);
  EXPECT_TRUE(level->activeVFX.empty());
}

// ---- the general animation

class ScreenAnimation : public ::testing::Test {
 protected:
  // The events are shared by all tests, so subscribers are cleared on both sides of each one. The
  // clearing in TearDown runs while the engine and its objects still exist.
  void SetUp() override { EventBroker::ResetAllForTests(); }
  void TearDown() override { EventBroker::ResetAllForTests(); }
  engine::Object& Widget(const std::string& name, engine::Object* parent = nullptr) {
    engine::Object& o = eng.CreateObject(name, parent);
    // Called for its effect on the object, which the screen animation treats as a UI element; the
    // result is not needed.
    engine::RectTransform::Of(o);
    return o;
  }
  engine::Engine eng;
};

TEST_F(ScreenAnimation, PanelsGrowOneTweenPerTimeATenthOfASecondApart) {
  engine::Object& screen = Widget("Screen");
  // The screen is hidden while its panels and times are filled in, because the opening begins when
  // it is shown.
  screen.SetActive(false);
  std::vector<engine::Object*> panels;
  auto& animation = screen.AddComponent<AnimationOnEverywhere>();
  for (int i = 0; i < 3; ++i) {
    panels.push_back(&Widget("Panel" + std::to_string(i), &screen));
    animation.Panels.push_back(panels.back()->handle());
  }
  // Each panel gets one tween for each time, and each tween starts 0.1 s after the one before. Two
  // times for each panel put the first tween of panel 2 in place 2 × 2 = 4, that is at 0.4 s.
  animation.times = {0.3f, 0.3f};
  screen.SetActive(true);
  EXPECT_EQ(panels[2]->transform().localScale().x, 0.0f);
  eng.StepSeconds(0.38);
  EXPECT_EQ(panels[2]->transform().localScale().x, 0.0f) << "panel 2 starts 0.4 s after the showing";
  EXPECT_GT(panels[0]->transform().localScale().x, 0.0f);
  // The last tween starts at 0.5 s and takes 0.3 s, so all are over well before the 1.38 s reached
  // here.
  eng.StepSeconds(1.0);
  for (engine::Object* p : panels) EXPECT_NEAR(p->transform().localScale().x, 1.0f, 1e-4f);
}

TEST_F(ScreenAnimation, APulseCycleEndsAtItsOwnSizeAfterItsTime) {
  engine::Object& button = Widget("Button");
  button.SetActive(false);
  auto& animation = button.AddComponent<AnimationOnEverywhere>();
  animation.Vigil_Scale = AnimationOnEverywhere::AnimationScaleType::Vigil_4_ScaleButton;
  animation.Vigil_StartTime = 0.2f;
  animation.Vigil_Time = 0.4f;
  animation.Vigil_DelayTime = 0.1f;
  // The button is given a size of 2 before it is shown, yet the cycle must end at 1: it does not
  // return to the size it found.
  button.transform().SetLocalScale({2, 2, 1});
  button.SetActive(true);
  // The start time, two and a half pulse times and the delay add up to 0.2 + 1.0 + 0.1 = 1.3 s;
  // the last 0.05 s is a margin.
  eng.StepSeconds(0.2 + 2.5 * 0.4 + 0.1 + 0.05);
  EXPECT_NEAR(button.transform().localScale().x, 1.0f, 1e-4f);
  EXPECT_NEAR(button.transform().localScale().y, 1.0f, 1e-4f);
}

TEST_F(ScreenAnimation, ClosingWithoutTwoElementsIsRefusedAndSaysSo) {
  engine::ScopedLogCapture log;
  engine::Object& screen = Widget("Screen");
  auto& animation = screen.AddComponent<AnimationOnEverywhere>();
  // One element where closing needs two. The request must leave the screen shown, and the second
  // that follows gives a late closing time to appear.
  animation.PanelsForClose = {screen.handle()};
  animation.CloseButton();
  eng.StepSeconds(1);
  EXPECT_TRUE(screen.activeSelf());
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "closing needs two elements"));
}

TEST_F(ScreenAnimation, TheBackKeyReachesAShownScreenAndClosesIt) {
  engine::Object& screen = Widget("Screen");
  screen.SetActive(false);
  engine::Object& body = Widget("Body", &screen);
  auto& animation = screen.AddComponent<AnimationOnEverywhere>();
  // Set before the screen is shown, since showing is what puts it on the back-button stack.
  animation.closeWithBackButton = true;
  animation.PanelsForClose = {screen.handle(), body.handle()};
  screen.SetActive(true);
  EXPECT_TRUE(EventBroker::CallOnBackButtonPressed());
  // The screen is hidden only when the closing animation is over, so the wait follows its own time
  // setting.
  eng.StepSeconds(animation.CloseAnimationTime + 0.1);
  EXPECT_FALSE(screen.activeSelf());
  EXPECT_EQ(EventBroker::OnBackButtonPressed.size(), 0u) << "hidden, it left the stack";
}

// An empty type of its own for OpenPopup to ask for; the template registered in the test bears the
// same name.
class ClosingPopup : public Popup {};

TEST_F(ScreenAnimation, AClosedPopupLetsTheNextOneInTheQueueShow) {
  engine::Object& canvas = eng.CreateObject("PanelCanvas");
  canvas.SetTag(ClientCoordinator::panelCanvasTag);
  canvas.AddComponent<engine::Canvas>();
  ClientCoordinator& coordinator = eng.CreateObject("ClientCoordinator").AddComponent<ClientCoordinator>();
  // Each popup gets a body as well as its own object, because the closing animation refuses fewer
  // than two elements.
  eng.assets().RegisterTemplate("ClosingPopup", [](engine::Object& o) {
    engine::Object& body = o.engine().CreateObject("Body", &o);
    o.AddComponent<ClosingPopup>();
    auto& animation = o.AddComponent<AnimationOnEverywhere>();
    animation.PanelsForClose = {o.handle(), body.handle()};
  });
  // A frame passes before the first popup is opened, so the coordinator has started by then.
  eng.StepFrames(1);
  ClosingPopup* first = coordinator.OpenPopup<ClosingPopup>();
  // The second popup is created at once but stays hidden, waiting behind the first.
  ClosingPopup* second = coordinator.OpenPopup<ClosingPopup>();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->gameObject().activeSelf());
  // Closed through its animation, not through the coordinator, which must still learn of it: the
  // first popup leaves the queue and the second is shown.
  first->GetComponent<AnimationOnEverywhere>()->CloseButton();
  eng.StepSeconds(0.5);
  ASSERT_EQ(coordinator.popups().size(), 1u);
  EXPECT_EQ(coordinator.popups().front(), second);
  EXPECT_TRUE(second->gameObject().activeSelf());
}

}  // namespace

namespace {

TEST_F(ScreenAnimation, EveryScoreTrailGoesAfterItsOwnFlight) {
  engine::Object& canvas = Widget("Canvas");
  canvas.SetTag("Canvas");
  auto& trails = eng.CreateObject("Trails").AddComponent<UImanager>();
  engine::Object& spawn = Widget("Spawn", &canvas);
  trails.SpawnTrailCarToScoreNumber = spawn.handle();
  trails.ProgressBarTrailCarToScoreNumber = Widget("Bar", &canvas).handle();
  trails.TrailCarToScoreNumberMoveSpeed = 0.3f;
  trails.testtest();
  // A copy is kept because the next call puts its own trail in the same member. Removing whatever
  // that member names when a flight ends would take away the wrong trail.
  const engine::ObjectHandle first = trails.TrailCarToScoreNumber;
  eng.StepSeconds(0.4);
  trails.testtest();
  const engine::ObjectHandle second = trails.TrailCarToScoreNumber;
  EXPECT_TRUE(first.IsValid());
  // The first trail is now 0.85 s old and gone, the second 0.45 s old and still flying. After
  // another 0.45 s the second is 0.9 s old and must be gone too.
  eng.StepSeconds(0.45);
  EXPECT_FALSE(first.IsValid()) << "the first went after its own flight";
  EXPECT_TRUE(second.IsValid()) << "not in its place";
  eng.StepSeconds(0.45);
  EXPECT_FALSE(second.IsValid());
}

}  // namespace
