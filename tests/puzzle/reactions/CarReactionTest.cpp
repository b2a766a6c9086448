// Reaction bubbles over cars, and the tarps and sleep marks that hold a car until a run beside it
// breaks them.

#include "puzzle/obstacles/ObstacleFixture.h"

#include "puzzle/obstacles/ObstacleTemplates.h"
#include "puzzle/reactions/CarDeactivation.h"
#include "puzzle/reactions/EmojiScript.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"

namespace {

using engine::Vec2Int;
using Ulvren::CarColor;
using Ulvren::EmojiBackgroundType;
using Ulvren::EmojiType;
using Kind = GridGameObjects::KindOfGameObject;
using State = GridGameObjects::CarState;

// Happy lasts half as long as the other faces, so two bubbles asked at the same moment end at
// different times. The state names are the ones the tests expect for each EmojiType.
constexpr const char* kFaces = R"({
  "states": [ {"name": "Idle", "length": 1.0, "loop": true},
              {"name": "Happy", "length": 0.5}, {"name": "Angry", "length": 1.0},
              {"name": "Sad", "length": 1.0}, {"name": "Satisfied", "length": 1.0}, {"name": "Crying", "length": 1.0} ]
})";

// Bubbles are built by hand around the clip table above and get their requests through the event
// broker, addressed by instance id. A test then steps time past a clip's length and checks both
// the handle and the level's activeReactions list.
class Bubbles : public ObstacleFixture {
 protected:
  EmojiScript& Bubble() {
    // Parsed once and shared by every bubble made here; the face being played belongs to each
    // bubble's own Animator.
    static auto faces = engine::AnimatorController::Parse(kFaces, "Faces");
    engine::Object& o = eng.CreateObject("Bubble");
    // The renderer and the animator go on before the script, so both are already there when it is
    // added.
    o.AddComponent<engine::SpriteRenderer>();
    o.AddComponent<engine::Animator>().SetController(faces.controller);
    return o.AddComponent<EmojiScript>();
  }
  static void Ask(const EmojiScript& bubble, EmojiType type) {
    EventBroker::CallOnSetReactionSettings(bubble.gameObject().GetInstanceID(), type, engine::Color::white(),
                                           EmojiBackgroundType::CircularSpeechBubble);
  }
};

TEST_F(Bubbles, EachBubblePlaysItsOwnFaceAndGoesWhenItEnds) {
  Build(3, 3, {});
  auto happy = engine::MakeHandle(&Bubble());
  auto angry = engine::MakeHandle(&Bubble());
  const std::vector<int> both = {happy->gameObject().GetInstanceID(), angry->gameObject().GetInstanceID()};
  // A bubble is on the list as soon as it is made, before any request reaches it, and the list
  // keeps the order of creation.
  EXPECT_EQ(level().activeReactions, both);

  Ask(*happy, EmojiType::Happy);
  EXPECT_EQ(happy->emojiAnimator->currentStateName(), "Happy");
  EXPECT_EQ(angry->emojiAnimator->currentStateName(), "Idle");
  Ask(*angry, EmojiType::Angry);
  EXPECT_EQ(angry->emojiAnimator->currentStateName(), "Angry");
  Ask(*happy, EmojiType::Crying);  // served already: no longer listening
  EXPECT_EQ(happy->emojiAnimator->currentStateName(), "Happy");

  // 0.6 s is past Happy's 0.5 s but short of Angry's 1.0 s; the later 0.5 s brings the total to
  // 1.1 s and ends Angry too.
  eng.StepSeconds(0.6);
  EXPECT_FALSE(happy.IsValid());
  EXPECT_TRUE(angry.IsValid());
  EXPECT_EQ(level().activeReactions, std::vector<int>{both[1]});
  eng.StepSeconds(0.5);
  EXPECT_FALSE(angry.IsValid());
  EXPECT_TRUE(level().activeReactions.empty());
}

TEST_F(Bubbles, AnUnknownFaceTakesTheBubbleOffAndASpeechRequestHidesTheFace) {
  Build(3, 3, {});
  auto speech = engine::MakeHandle(&Bubble());
  // This bubble gets no face, so no clip ends it, and it is still on the list at the end of the
  // test.
  EventBroker::CallOnSetSpeechSettings(speech->gameObject().GetInstanceID(), "!", engine::Color::white(),
                                       engine::Color::white(), EmojiBackgroundType::none);
  EXPECT_FALSE(speech->emojiSpriteRenderer->enabled());

  // A face the bubble has no clip for shows nothing, and the bubble must not stay on the list
  // for good: no car would show its happy face for the rest of the level.
  auto odd = engine::MakeHandle(&Bubble());
  Ask(*odd, static_cast<EmojiType>(9));
  eng.Step(kFrame);
  EXPECT_FALSE(odd.IsValid());
  EXPECT_EQ(level().activeReactions, std::vector<int>{speech->gameObject().GetInstanceID()});
}

TEST_F(Bubbles, TheLevelsBubbleTemplateShowsAFaceForItsClipsLength) {
  Build(3, 3, {});
  engine::Object* made = eng.assets().InstantiateAsync(ObstacleTemplates::kReactionBubble).WaitForCompletion();
  ASSERT_NE(made, nullptr);
  auto bubble = engine::MakeHandle(made->GetComponent<EmojiScript>());
  Ask(*bubble, EmojiType::Satisfied);
  EXPECT_EQ(bubble->emojiAnimator->currentStateName(), "Satisfied");
  // The template has its own clips: here Satisfied is still up after 1.1 s and gone by 1.3 s,
  // whereas the table above gives it 1.0 s.
  eng.StepSeconds(1.1);
  EXPECT_TRUE(bubble.IsValid());
  eng.StepSeconds(0.2);
  EXPECT_FALSE(bubble.IsValid());
  EXPECT_TRUE(level().activeReactions.empty());
}

// ---- tarps and sleep marks

struct MarkCase {
  // The name becomes the suffix of the test's name, so it must be unique and hold only characters
  // allowed there.
  const char* name;
  bool tarp;
  State before;
  State after;
};

// Puts a tarp or a sleep mark on a car, runs a match pass beside it and checks which flag the car
// loses and whether the cell's obstacle slot is freed.
class CarMarks : public ObstacleFixture, public ::testing::WithParamInterface<MarkCase> {
 protected:
  // Lays the mark over the car at `cell` the way the car does at its set-up.
  engine::ObjectHandle Cover(CarController& car, bool tarp, Vec2Int cell) {
    engine::Object* mark = nullptr;
    if (tarp) {
      // A tarp is a new instance made as a child of the car, and the Red template fits because the
      // covered car in the tarp case is red.
      auto made = eng.assets().InstantiateAsync(PuzzleTemplates::TarpOf(static_cast<int>(CarColor::Red)),
                                                &car.gameObject());
      mark = made.WaitForCompletion();
    } else {
      // The sleep mark already belongs to the car and is only switched on, so the same object
      // serves each time the car falls asleep.
      mark = car.sleeping.Get();
      if (mark) mark->SetActive(true);
    }
    if (mark == nullptr) return {};
    // This event gives the mark its cell; until then ObstacleAt would not find it. The 5 matches
    // the 5 × 5 boards both tests build.
    EventBroker::CallOnSetDefaultValuesOnLoad(mark->GetInstanceID(), BoardDirection::Top, cell,
                                              GridFunctions::ObjectSortingOrder(cell, 5));
    return mark->handle();
  }
};

TEST_P(CarMarks, ARunBesideTheMarkFreesTheCarOfItsFlagOnly) {
  const MarkCase& c = GetParam();
  // The three red cars in column 2 form the run. The covered car at (1, 1) is red too, but its row
  // holds only two, so it stands beside the run and not in it.
  Build(5, 5, {Piece(Kind::RedCar, 1, 1), Piece(Kind::RedCar, 2, 0), Piece(Kind::RedCar, 2, 1),
               Piece(Kind::RedCar, 2, 2)});
  auto car = CarAt({1, 1});
  ASSERT_TRUE(car.IsValid());
  car->carState = c.before;
  engine::ObjectHandle mark = Cover(*car, c.tarp, {1, 1});
  ASSERT_TRUE(mark.IsValid());
  engine::SpriteRenderer& body = *car->carSpriteRenderer;
  body.SetColor({1, 1, 1, 0});  // as before the intro's drop
  EXPECT_EQ(body.enabled(), !c.tarp) << "a tarp hides the car";
  ASSERT_TRUE(ObstacleAt({1, 1}).IsValid());

  Pass();
  // Only the mark's own flag may go: Locked | Sleeping must leave Locked, not None.
  EXPECT_EQ(car->carState, c.after);
  EXPECT_TRUE(body.enabled());
  if (c.tarp) {
    // The alpha was set to 0 above, so enabling the renderer alone would leave the car invisible;
    // lifting the tarp must restore the colour as well.
    EXPECT_EQ(body.color(), engine::Color::white());
  }
  // Time for the broken mark to disappear; the car has to stay in its cell while the obstacle slot
  // empties.
  eng.StepSeconds(0.35);
  EXPECT_FALSE(ObstacleAt({1, 1}).IsValid());
  ObstacleHandle any;
  EXPECT_FALSE(GridFunctions::TryGetObstacle(level().board, {1, 1}, any));
  EXPECT_EQ(CarAt({1, 1}), car);
  EXPECT_EQ(level().currentState, &level().vfxState);
  EXPECT_EQ(level().nextState, &level().MovementCheckState);
}

// The last case breaks a mark whose flag is already cleared. Toggling the flag instead of clearing
// it would turn Locked into Locked | Sleeping there and put the car back to sleep.
INSTANTIATE_TEST_SUITE_P(
    Marks, CarMarks,
    ::testing::Values(MarkCase{"Tarp", true, State::UnderTarp, State::None},
                      MarkCase{"Sleep", false, State::Sleeping, State::None},
                      MarkCase{"SleepOnALockedCar", false, State::Locked | State::Sleeping, State::Locked},
                      MarkCase{"SleepFlagAlreadyGone", false, State::Locked, State::Locked}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(CarMarks, ACarThatFallsAsleepAgainGetsItsMarkBackAndARunWakesItAgain) {
  // The covered car is green, so it cannot join the red run in column 2.
  Build(5, 5, {Piece(Kind::GreenCar, 1, 1), Piece(Kind::RedCar, 2, 0), Piece(Kind::RedCar, 2, 1),
               Piece(Kind::RedCar, 2, 2)});
  auto car = CarAt({1, 1});
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE(time);
    car->carState = State::Sleeping;
    engine::ObjectHandle mark = Cover(*car, false, {1, 1});
    ASSERT_TRUE(mark.IsValid());
    ASSERT_TRUE(ObstacleAt({1, 1}).IsValid());
    Pass();
    EXPECT_EQ(car->carState, State::None);
    // The mark is switched off and not destroyed: its handle still works here, and the second
    // round switches the same object on again.
    EXPECT_FALSE(mark->activeSelf());
    EXPECT_FALSE(ObstacleAt({1, 1}).IsValid());
  }
}

}  // namespace
