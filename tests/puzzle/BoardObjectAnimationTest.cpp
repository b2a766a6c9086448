// The board pieces' own animations: the intro's drop-in and pop-up, addressed by the object's id,
// and the scale pulse of a changed obstacle.

#include "puzzle/animation/ObjectFallDownAnimation.h"
#include "puzzle/animation/ObjectiveAnimation.h"
#include "puzzle/animation/ObjectiveAndObstractAnimation.h"

#include "foundation/events/EventBroker.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/time/Tweens.h"
#include "engine/rendering/SpriteRenderer.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec3;

// Gives each test an engine of its own. The event broker is shared by all tests, so it is reset
// before and after each one; the destructor's body does this while the engine and its components
// still exist.
class BoardObjectAnimationTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  BoardObjectAnimationTest() { EventBroker::ResetAllForTests(); }
  ~BoardObjectAnimationTest() override { EventBroker::ResetAllForTests(); }

  // Builds a transparent sprite with a known layer and order, so a test can tell whether an
  // animation revealed it, and whether it changed the sorting and put it back.
  engine::Object& Piece(const char* name, Vec3 at) {
    engine::Object& o = eng.CreateObject(name);
    o.transform().SetPosition(at);
    auto& picture = o.AddComponent<engine::SpriteRenderer>();
    picture.SetColor(engine::Color(1, 1, 1, 0));  // made invisible by the intro
    picture.SetSortingLayerName("Cars");
    picture.SetSortingOrder(7);
    return o;
  }
  // The default tolerance allows for a pose sampled slightly beside its key moment; a wider one is
  // passed where the scale is still changing fast.
  static void ExpectScale(const engine::Object& o, Vec3 expected, float tolerance = 0.02f) {
    const Vec3 s = o.transform().localScale();
    EXPECT_NEAR(s.x, expected.x, tolerance);
    EXPECT_NEAR(s.y, expected.y, tolerance);
    EXPECT_NEAR(s.z, expected.z, tolerance);
  }

  engine::Engine eng;
};

TEST_F(BoardObjectAnimationTest, ADropFallsOneUnitGrowingThenSquashesAndSpringsBack) {
  engine::Object& car = Piece("Car", {2, -3, 0});
  engine::Object& other = Piece("Other", {0, 0, 0});
  car.AddComponent<ObjectFallDownAnimation>();
  other.AddComponent<ObjectFallDownAnimation>();
  eng.Step(kFrame);  // the components start and listen

  EventBroker::CallStartObjectFallDownAnimation(car.handle(), car.GetInstanceID(), 0.8f);
  // The start pose is set within the call, before any frame: scale zero, one unit above the
  // resting place (from -3 to -2) and fully opaque.
  EXPECT_EQ(car.transform().localScale(), Vec3::zero());
  EXPECT_EQ(car.transform().position(), Vec3(2, -2, 0));
  EXPECT_FLOAT_EQ(car.GetComponent<engine::SpriteRenderer>()->color().a, 1.0f);

  // Half of the 0.4 s fall, so the scale is halfway from 0 to 1.
  eng.StepSeconds(0.2);
  ExpectScale(car, {0.5f, 0.5f, 0.5f}, 0.05f);
  eng.StepSeconds(0.21);
  EXPECT_NEAR(car.transform().position().y, -3.0f, 1e-3);  // landed after 0.4 s
  // Now 0.61 s after the start, just past the full squash: wider, half as high, with the depth
  // unchanged.
  eng.StepSeconds(0.2);
  ExpectScale(car, {1.2f, 0.5f, 1.0f});  // squashed
  // At 1.02 s the animation is over, so the scale is compared exactly and without a tolerance.
  eng.StepSeconds(0.41);
  EXPECT_EQ(car.transform().localScale(), Vec3::one());  // back 1.0 s after the start

  // A raise for another object's id left this one alone.
  EXPECT_EQ(other.transform().localScale(), Vec3::one());
  EXPECT_FLOAT_EQ(other.GetComponent<engine::SpriteRenderer>()->color().a, 0.0f);
}

TEST_F(BoardObjectAnimationTest, ADropRevealsTheRendererItWasGivenInsteadOfTheObjectsSprite) {
  engine::Object& car = Piece("Car", {0, 0, 0});
  engine::Object& tarp = eng.CreateObject("Tarp", &car);
  auto& tarpPicture = tarp.AddComponent<engine::SpriteRenderer>();
  tarpPicture.SetEnabled(false);
  // With a renderer assigned, the drop enables that one and leaves the object's own sprite
  // transparent.
  car.AddComponent<ObjectFallDownAnimation>().spriteRendrer = engine::MakeHandle(&tarpPicture);
  eng.Step(kFrame);
  EventBroker::CallStartObjectFallDownAnimation(car.handle(), car.GetInstanceID(), 0.4f);
  EXPECT_TRUE(tarpPicture.enabled());
  EXPECT_FLOAT_EQ(car.GetComponent<engine::SpriteRenderer>()->color().a, 0.0f);
}

TEST_F(BoardObjectAnimationTest, APopUpWithoutAnAnimatorSwellsAndShrinksKeepingItsSorting) {
  engine::Object& snow = Piece("Snow", {0, 0, 0});
  snow.AddComponent<ObjectiveAnimation>();
  engine::Object& other = Piece("Other", {0, 0, 0});
  other.AddComponent<ObjectiveAnimation>();
  eng.Step(kFrame);
  EventBroker::CallOnPlayObjectiveAnimation(snow.GetInstanceID(), 0.8f);
  // Just past the middle of the 0.8 s, where the swelling peaks at 1.5; the next step passes the
  // end, where the scale is exactly one again.
  eng.StepSeconds(0.42);
  ExpectScale(snow, {1.5f, 1.5f, 1.5f}, 0.05f);
  EXPECT_EQ(snow.GetComponent<engine::SpriteRenderer>()->sortingOrder(), 7);
  eng.StepSeconds(0.42);
  EXPECT_EQ(snow.transform().localScale(), Vec3::one());
  EXPECT_EQ(other.transform().localScale(), Vec3::one());
  // The event reaches every listener, so this checks that the one with another id did not even
  // start a tween.
  EXPECT_FALSE(engine::Tweens::IsTweening(other));
}

TEST_F(BoardObjectAnimationTest, APopUpWithAnAnimatorIsDrawnAboveItsNeighboursUntilItShrinks) {
  engine::Object& helipad = Piece("Helipad", {0, 0, 0});
  auto& animator = helipad.AddComponent<engine::Animator>();
  // Idle comes first and loops; Start is the state that the pop-up has to switch to.
  auto controller = engine::AnimatorController::Parse(
      R"({"states": [{"name": "Idle", "length": 1.0, "loop": true}, {"name": "Start", "length": 0.5}]})", "helipad");
  ASSERT_TRUE(controller.ok()) << controller.error;
  animator.SetController(controller.controller);
  helipad.AddComponent<ObjectiveAnimation>().objectiveAnimator = engine::MakeHandle(&animator);
  eng.Step(kFrame);

  EventBroker::CallOnPlayObjectiveAnimation(helipad.GetInstanceID(), 0.6f);
  auto* picture = helipad.GetComponent<engine::SpriteRenderer>();
  // State and sorting change within the call, with no frame in between.
  EXPECT_EQ(animator.currentStateName(), "Start");
  EXPECT_EQ(picture->sortingOrder(), 500);
  EXPECT_EQ(picture->sortingLayerName(), "Obstacles");
  eng.StepSeconds(0.25);
  // 0.25 s is still short of half of the 0.6 s, so the raised sorting holds. At 0.35 s the half,
  // 0.3 s, is past and the piece's own layer and order are back.
  EXPECT_EQ(picture->sortingOrder(), 500);
  eng.StepSeconds(0.1);  // the second half has started
  EXPECT_EQ(picture->sortingOrder(), 7);
  EXPECT_EQ(picture->sortingLayerName(), "Cars");
}

TEST_F(BoardObjectAnimationTest, AScalePulseGrowsAndEndsAtOneWhateverTheStartScale) {
  // The pulse component sits on an object of its own and scales whichever object the event hands
  // it.
  eng.CreateObject("Pulses").AddComponent<ObjectiveAndObstractAnimation>();
  engine::Object& cone = Piece("Cone", {0, 0, 0});
  // A start scale other than one shows that the pulse ends at one and does not return to where it
  // began.
  cone.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  eng.Step(kFrame);
  EventBroker::CallobjectiveScaleAnimation(cone.handle());
  // Near the peak of 1.2, hence the wide tolerance. At 0.62 s the pulse has ended, so the last
  // check can be strict.
  eng.StepSeconds(0.3);
  ExpectScale(cone, {1.2f, 1.2f, 1.2f}, 0.05f);
  eng.StepSeconds(0.32);
  ExpectScale(cone, {1.0f, 1.0f, 1.0f}, 1e-4f);
}

}  // namespace
