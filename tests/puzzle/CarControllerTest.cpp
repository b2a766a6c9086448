// The car: a car destroyed while it drives leaves the moving-cars list, so the transition goes on;
// its direction, its lock, sleep mark and tarp, frustration, tutorial layers and breathing.

#include "puzzle/CarBoardFixture.h"
#include "puzzle/animation/ObjectFallDownAnimation.h"
#include "puzzle/car/CarController.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The moving-cars list is filled by hand with two ids, so no car really drives. The transition
// state holds while an id remains: destroying the first car leaves one id and the state stays,
// destroying the second empties the list and the state moves on.
TEST(CarControllerTest, ACarDestroyedWhileMovingLeavesTheMovingCarsAndTheTransitionGoesOn) {
  // The bus is shared by all tests, so it is emptied before and after. The inner block ends the
  // engine and its objects before the second reset.
  EventBroker::ResetAllForTests();
  {
    engine::Engine eng;
    engine::Random random{1};
    auto& manager = eng.CreateObject("Level State Manager").AddComponent<LevelStateManager>();
    manager.SetRandom(&random);
    eng.Step(1.0f / 60.0f);
    engine::Object& car = eng.CreateObject("Car");
    car.AddComponent<CarController>();
    engine::Object& other = eng.CreateObject("Other car");
    other.AddComponent<CarController>();
    const int id = car.GetInstanceID();
    manager.movingCars = {id, other.GetInstanceID()};
    manager.GoToState(&manager.transitionState, nullptr);

    eng.Destroy(&car);
    eng.Step(1.0f / 60.0f);
    EXPECT_EQ(manager.movingCars, std::vector<int>{other.GetInstanceID()});
    EXPECT_EQ(manager.currentState, &manager.transitionState);

    eng.Destroy(&other);
    eng.StepFrames(2);
    EXPECT_TRUE(manager.movingCars.empty());
    EXPECT_NE(manager.currentState, &manager.transitionState);
  }
  EventBroker::ResetAllForTests();
}

}  // namespace

// ---- a car of the real templates on a running level

namespace {

using engine::Vec2Int;
using Direction = BoardDirection;

class CarLifeTest : public CarBoardFixture {};

// The axis is in world space, where y grows upward, while cell rows grow downward, so Down is (0,
// -1, 0). The smoke sits half a cell width against the axis: for Right at x = -0.5 w, for Left at
// x = +0.5 w, with y = 0 in both.
TEST_F(CarLifeTest, EachDirectionSetsTheAxisTheMirroredPictureAndTheSmokeHalfACellBehind) {
  struct Case {
    Direction direction;
    engine::Vec3 axis;
    bool mirrored;
    float smokeTurn;
  };
  const Case cases[] = {{Direction::Down, {0, -1, 0}, false, 180},
                        {Direction::Left, {-1, 0, 0}, false, 90},
                        {Direction::Top, {0, 1, 0}, false, 0},
                        {Direction::Right, {1, 0, 0}, true, -90}};
  Open(4, 4);
  engine::Handle<CarController> car = Place(PuzzleTemplates::kRedCar, {1, 1}, Direction::Down);
  int changes = 0;
  // Connected after Place, so setting the car up is not counted. The Down case repeats the
  // direction the car was placed with and still has to raise the signal.
  car->OnDirectionChange.Connect([&] { ++changes; });
  const float w = cell().x;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    car->currentDirection = c.direction;
    car->SetCarDirection();
    EXPECT_EQ(car->movingAxis, c.axis);
    EXPECT_EQ(car->carSpriteRenderer->flipX(), c.mirrored);
    const engine::Transform& smoke = car->smokeParticle->transform();
    EXPECT_NEAR(smoke.localEulerAngles().z, c.smokeTurn, 1e-3);
    EXPECT_NEAR(smoke.localPosition().x, -0.5f * w * c.axis.x, 1e-4);
    EXPECT_NEAR(smoke.localPosition().y, -0.5f * w * c.axis.y, 1e-4);
  }
  EXPECT_EQ(changes, 4);
  // For this turning direction the expected axis equals the one the Right case left behind, yet
  // the signal is still raised: 4 + 1 = 5.
  car->currentDirection = Direction::topToLeft;
  car->SetCarDirection();
  EXPECT_EQ(car->movingAxis, (engine::Vec3{1, 0, 0}));
  EXPECT_EQ(changes, 5);
}

TEST_F(CarLifeTest, LockSleepMarkAndTarpAreSetUpFromTheStartingState) {
  Open(4, 4);
  engine::Handle<CarController> both = Place(PuzzleTemplates::kRedCar, {0, 0}, Direction::Down, false,
                                             State::Locked | State::Sleeping, 0);
  engine::Handle<CarController> covered = Place(PuzzleTemplates::kBlueCar, {1, 0}, Direction::Down, false,
                                                State::UnderTarp);
  // The tarp is there at once, hidden until the drop-in shows it; lock and sleep mark wait.
  ASSERT_TRUE(covered->tarp.IsValid());
  EXPECT_FALSE(covered->tarpSpriteRenderer->enabled());
  // The drop-in animation is pointed at the tarp's renderer, so it acts on the cover and not on
  // the car's body.
  EXPECT_EQ(covered->fallDownAnimation->spriteRendrer, covered->tarpSpriteRenderer);
  EXPECT_FALSE(both->carLock->activeSelf());
  EXPECT_FALSE(both->sleeping->activeSelf());

  // A copy from before the raise serves as the baseline: the sleep mark must add exactly one
  // generic event, carrying its own instance id and the car's cell, and the lock must add none.
  std::vector<BoardBusLog::Raise> before = busLog.Of("generic");
  EventBroker::CallOnAllAnimationsEnd();
  EXPECT_TRUE(both->carLock->activeSelf());
  EXPECT_TRUE(both->sleeping->activeSelf());
  EXPECT_EQ(both->numberOfLocks, 1);  // a locked car is given at least one lock
  EXPECT_EQ(both->carLockAnimator->GetInteger("lockNum"), 1);
  const std::vector<BoardBusLog::Raise> after = busLog.Of("generic");
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back().id, both->sleeping->GetInstanceID());
  EXPECT_EQ(after.back().cell, Vec2Int(0, 0));
  // Each happens once.
  EventBroker::CallOnAllAnimationsEnd();
  EXPECT_EQ(busLog.Of("generic").size(), after.size());
}

// A car qualifies when its row stretch is exactly 2 and its stop time is a multiple of the limit.
// Limit 3 gives 0, 3 and 6; limit 0 gives 0 alone; limits 1 and -1 let each tick through.
// Stretches of 1 or 3 give nothing, even on the beat.
TEST_F(CarLifeTest, APairedCarQualifiesForFrustrationOnTheBeatOfTheLimit) {
  struct Case {
    int limit;
    int pair;  // the stretch length of the car's row
    std::vector<int> qualifyingTicks;  // of stop times 0 to 6
  };
  const Case cases[] = {
      {3, 2, {0, 3, 6}}, {3, 1, {}}, {3, 3, {}}, {0, 2, {0}}, {-1, 2, {0, 1, 2, 3, 4, 5, 6}}, {1, 2, {0, 1, 2, 3, 4, 5, 6}},
  };
  Open(4, 4);
  engine::Handle<CarController> car = Place(PuzzleTemplates::kRedCar, {0, 0}, Direction::Down);
  eng.Step(kFrame);
  for (const Case& c : cases) {
    // The trace number tells the cases apart: limit 3 with pair 2 reads 32, limit -1 with pair 2
    // reads -8.
    SCOPED_TRACE(c.limit * 10 + c.pair);
    level().frustrationLimit = c.limit;
    car->horizontalListCount = c.pair;
    car->ResetLifeTime();
    std::vector<int> qualified;
    // The order matters: the list is cleared, the car is asked, and then time goes up, so stop
    // time 0 is asked too. Without the clear, one qualifying tick would make the later ones look
    // qualified.
    for (int tick = 0; tick <= 6; ++tick) {
      level().frustratedCars.clear();
      EventBroker::CallOnAddFrustratedCarsToTheList();
      if (!level().frustratedCars.empty()) qualified.push_back(car->stopTime);
      EventBroker::CallOnIncreaseLifeTime();
    }
    EXPECT_EQ(qualified, c.qualifyingTicks);
  }
  // The last case qualifies at tick 6 and nothing clears the list afterwards, so that one entry is
  // still there to be looked at.
  ASSERT_EQ(level().frustratedCars.size(), 1u);
  EXPECT_EQ(level().frustratedCars[0].InstanceID, car->gameObject().GetInstanceID());
  EXPECT_EQ(level().frustratedCars[0].CarColor, car->Color.color);
  EXPECT_EQ(car->lifeTime, car->stopTime);
  EventBroker::CallOnResetLifeTime();
  EXPECT_EQ(car->lifeTime + car->stopTime, 0);
}

// On a board of 4 rows the car in row 3 has no free cell ahead, so its move has length zero and it
// does not leave. It still counts as having come to rest: both signals fire inside Drive, without
// a frame passing, and the car never holds up the turn.
TEST_F(CarLifeTest, ACarFacingOutOnTheLastCellStaysAndMarksItsLinesForMatching) {
  Open(4, 4);
  engine::Handle<CarController> car = Place(PuzzleTemplates::kRedCar, {2, 3}, Direction::Down);
  GridFunctions::MarkAsMovable(level().board, {2, 3});
  int special = 0, rests = 0;
  car->OnSpecialMove.Connect([&] { ++special; });
  car->OnCarFristMove.Connect([&] { ++rests; });
  // The masks are compared for equality below, so marks left from opening the level must go first.
  level().board.matchingXs = level().board.matchingYs = 0;
  Drive(Direction::Down);
  EXPECT_EQ(car->movementDetails().deltaMovement, Vec2Int(0, 0));
  EXPECT_EQ(special, 1);
  EXPECT_EQ(rests, 1);
  EXPECT_TRUE(level().movingCars.empty());
  EXPECT_EQ(level().board.matchingXs, GridFunctions::LineBit(2));
  EXPECT_EQ(level().board.matchingYs, GridFunctions::LineBit(3));
  EXPECT_EQ(CarAt({2, 3}), car);
}

TEST_F(CarLifeTest, TheTutorialLayerLiftsBodyAndLockAndWithoutALockSaysSoAndStillLights) {
  Open(4, 4);
  engine::Handle<CarController> car = Place(PuzzleTemplates::kRedCar, {0, 0}, Direction::Down);
  car->SetLayerToTutorial();
  EXPECT_TRUE(car->wasSetToTutorial);
  EXPECT_EQ(car->carSpriteRenderer->sortingLayerName(), "TutorialCars");
  EXPECT_EQ(car->carLockSpriteRenderer->sortingLayerName(), "TutorialCars");
  car->SetLayerToNormal();
  EXPECT_FALSE(car->wasSetToTutorial);
  EXPECT_EQ(car->carSpriteRenderer->sortingLayerName(), "Cars");
  EXPECT_EQ(car->carLockSpriteRenderer->sortingLayerName(), "Cars");

  // With the lock's renderer handle emptied, the missing lock must be logged without cutting the
  // call short: the flag and the body's layer still change, both on the way in and on the way
  // back.
  car->carLockSpriteRenderer.Reset();
  engine::ScopedLogCapture log;
  car->SetLayerToTutorial();
  EXPECT_TRUE(log->Contains("Lock Is Null"));
  EXPECT_TRUE(car->wasSetToTutorial);
  EXPECT_EQ(car->carSpriteRenderer->sortingLayerName(), "TutorialCars");
  car->SetLayerToNormal();
  EXPECT_EQ(car->carSpriteRenderer->sortingLayerName(), "Cars");
}

// Three cars share the two minutes: one resting since before the first move, one locked, and one
// placed after the first move was announced. The first alone may raise breathing events.
TEST_F(CarLifeTest, OnlyCarsThereAtTheFirstMoveBreatheAndOnlyWhileTheyRest) {
  Open(4, 4);
  engine::Handle<CarController> early = Place(PuzzleTemplates::kRedCar, {0, 0}, Direction::Left);
  engine::Handle<CarController> locked = Place(PuzzleTemplates::kRedCar, {1, 1}, Direction::Left, false,
                                               State::Locked, 1);
  struct Breaths {
    std::vector<int> ids;
    void On(const bus::SceneObject& car) { ids.push_back(car.instanceId()); }
  } breaths;
  EventBroker::PlayCarBreathingAnimation.Subscribe(&breaths, &Breaths::On);
  eng.Step(kFrame);
  EventBroker::CallonFirstMoveDone();
  engine::Handle<CarController> late = Place(PuzzleTemplates::kBlueCar, {3, 3}, Direction::Left);
  // Enlarged by hand so that the return to scale 1 can be seen; a locked car does not breathe, but
  // its scale is still put back.
  locked->gameObject().transform().SetLocalScale({1.3f, 1.3f, 1});
  eng.StepSeconds(120);
  const auto count = [&](const engine::Handle<CarController>& car) {
    return std::count(breaths.ids.begin(), breaths.ids.end(), car->gameObject().GetInstanceID());
  };
  // About 6 % of one draw a second: a few in two minutes, none for the late car.
  EXPECT_GT(count(early), 0);
  // 120 draws at 6 % give about 7 breaths, so a limit of 30 leaves wide room for chance.
  EXPECT_LT(count(early), 30);
  EXPECT_EQ(count(late), 0);
  EXPECT_EQ(count(locked), 0);
  EXPECT_EQ(locked->gameObject().transform().localScale(), engine::Vec3(1, 1, 1));
  // The bus was given the address of a local object, so the subscription must end before that
  // object does.
  EventBroker::PlayCarBreathingAnimation.Unsubscribe(&breaths, &Breaths::On);
}

}  // namespace
