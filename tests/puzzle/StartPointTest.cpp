// Bringing a car in at a start point: one car per trail, the reward car before the queue, the car
// on the start point's cell facing its way with one move less; the shadow-car hint's stop and
// timing; the tutorial pulse.

#include "puzzle/LevelFixture.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/tiles/StartPoint.h"

#include "engine/time/Tweens.h"

namespace {

using Kind = GridGameObjects::KindOfGameObject;
using engine::Vec2Int;

// Plays small hand-made levels and checks what a start point does with taps, with the shadow-car
// hint and with its highlight. A test loads a record, waits for the input state, then taps; the
// car arrives some frames later, so RunUntilCars watches the bus log for a new car entry before
// the board is read. The cell lookups go through the live board, so they hold only once a level is
// playing.
class StartPointTest : public LevelFixture {
 protected:
  // A 4 × 5 board with start points at the foot of columns 1 and 2, both driving up.
  static std::shared_ptr<LevelSettings> TwoStartPoints() {
    // Rows count from 0 at the top, so in a board of five rows the foot of a column is y = 4.
    auto record = MakeLevel(4, 5);
    record->gridGameObjects = {Placed(Kind::StartPoint, 1, 4, 0, BoardDirection::Top),
                               Placed(Kind::StartPoint, 2, 4, 0, BoardDirection::Top)};
    return record;
  }
  // Taps are meant for the wait state, so the level is run up to it before a test goes on.
  void PlayUntilWait(std::shared_ptr<LevelsType> record) {
    Play(std::move(record));
    ASSERT_TRUE(RunUntilState(&level().waitForInputState));
  }
  // Steps until one more car took its place on the board than `before`.
  bool RunUntilCars(size_t before, double seconds = 2) {
    // The limit is turned into frames at 60 a second: the default 2 s gives 120. The count must be
    // taken before the tap, or the new car could already be in it.
    return eng.RunUntil([&] { return busLog.Of("car").size() > before; }, static_cast<int>(seconds * 60));
  }
  StartPoint& StartAt(Vec2Int at) {
    engine::Handle<StartPoint> start;
    EXPECT_TRUE(GridFunctions::TryGetStartPoint(level().board, at, start));
    return *start;
  }
  // Gives nullptr for a cell without a car, so a test can assert on the result before using it.
  CarController* CarAt(Vec2Int at) {
    engine::Handle<CarController> car;
    return GridFunctions::TryGetCar(level().board, at, car) ? car.Get() : nullptr;
  }
};

TEST_F(StartPointTest, TapsWhileATrailFliesBringNoSecondCarAndTheCarStandsOnTheStartPointFacingItsWay) {
  PlayUntilWait(TwoStartPoints());
  const size_t cars = busLog.Of("car").size();
  const int moves = level().carLimit;

  Tap({1, 4});
  // The first tap sets this flag at once, long before the car arrives; the two taps that follow,
  // one of them on another start point, must then bring nothing.
  EXPECT_TRUE(level().waitForInputState.gotTheInput);
  Tap({1, 4});
  Tap({2, 4});
  EXPECT_EQ(level().timesInWaitForInputEnter, 0);
  ASSERT_TRUE(RunUntilCars(cars));
  // Leaves time for a second car to turn up, had one of the extra taps been taken.
  eng.StepSeconds(1.0);

  EXPECT_EQ(screen->CallsStartingWith("SetCarTrail").size(), 1u);
  EXPECT_EQ(busLog.Of("car").size(), cars + 1);
  EXPECT_EQ(busLog.Of("car").back().cell, Vec2Int(1, 4));
  // Three taps cost one move, and the screen is given the same lowered number.
  EXPECT_EQ(level().carLimit, moves - 1);
  EXPECT_EQ(screen->CallsStartingWith("SetNextCarMoveNumber").back(), "SetNextCarMoveNumber " + std::to_string(moves - 1));
  EXPECT_FALSE(level().waitForInputState.gotTheInput);
}

TEST_F(StartPointTest, TheArrivingCarIsPlacedOnTheCellFacingTheDirectionAndTheSweepStartsThatWay) {
  auto record = MakeLevel(5, 5);
  record->gridGameObjects = {Placed(Kind::StartPoint, 4, 2, 0, BoardDirection::Left)};
  PlayUntilWait(record);
  const size_t cars = busLog.Of("car").size();
  Tap({4, 2});
  // The run stops as soon as the car is logged, so the checks see it still on the start point with
  // the sweep just begun.
  ASSERT_TRUE(RunUntilCars(cars));

  CarController* car = CarAt({4, 2});
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->currentDirection, BoardDirection::Left);
  EXPECT_EQ(car->currentPositionInArray, Vec2Int(4, 2));
  EXPECT_EQ(car->transform().position(), StartAt({4, 2}).transform().position());
  EXPECT_EQ(level().currentState, &level().MovementCheckState);
  // The sweep begins with the direction of the start point, here left, not with a fixed one.
  EXPECT_EQ(level().MovementCheckState.currentDirection, BoardDirection::Left);
  EXPECT_EQ(screen->calls.back(), "SetNextCarMoveNumber 9");
}

TEST_F(StartPointTest, AWaitingRewardCarEntersFirstAndLeavesTheQueueAsItWas) {
  PlayUntilWait(TwoStartPoints());
  level().availableCarsList = {PuzzleTemplates::kGreenCar, PuzzleTemplates::kRedCar};
  level().tempCarList = {PuzzleTemplates::kGreenCar, PuzzleTemplates::kRedCar};
  // Blue is in neither list, so a blue car can only have come from the reward.
  level().reward = PuzzleTemplates::kBlueCar;

  size_t cars = busLog.Of("car").size();
  Tap({1, 4});
  ASSERT_TRUE(RunUntilCars(cars));
  ASSERT_NE(CarAt({1, 4}), nullptr);
  EXPECT_EQ(CarAt({1, 4})->Color.colorEnum, Ulvren::CarColor::Blue);
  // The reward is used up by the entry, while the queue keeps both its cars.
  EXPECT_EQ(level().reward, "");
  EXPECT_EQ(level().tempCarList, (std::vector<std::string>{PuzzleTemplates::kGreenCar, PuzzleTemplates::kRedCar}));

  // The next entry takes the queue head.
  level().GoToState(&level().waitForInputState, nullptr);
  // The wait state was entered by hand just above, so the next tap counts without the first car's
  // turn being played out; the car count is taken again for the second wait.
  cars = busLog.Of("car").size();
  Tap({2, 4});
  ASSERT_TRUE(RunUntilCars(cars));
  ASSERT_NE(CarAt({2, 4}), nullptr);
  EXPECT_EQ(CarAt({2, 4})->Color.colorEnum, Ulvren::CarColor::Green);
  // Green was the head of the queue and has been taken, which leaves red.
  EXPECT_EQ(level().tempCarList, std::vector<std::string>{PuzzleTemplates::kRedCar});
}

TEST_F(StartPointTest, ARewardThatNamesNoTemplateCountsAsEmpty) {
  PlayUntilWait(TwoStartPoints());
  level().tempCarList = {PuzzleTemplates::kYellowCar};
  level().reward = "NoSuchCar";
  const size_t cars = busLog.Of("car").size();
  Tap({1, 4});
  ASSERT_TRUE(RunUntilCars(cars));
  EXPECT_EQ(CarAt({1, 4})->Color.colorEnum, Ulvren::CarColor::Yellow);
  // The unknown name is passed over but not cleared, and the car comes from the queue instead.
  EXPECT_EQ(level().reward, "NoSuchCar");
}

// ---- the shadow-car hint

GridGameObjects Piece(Kind kind, int x, int y) {
  // The fields not set here keep their defaults, which is enough for a piece that only has to
  // stand in the way.
  GridGameObjects placed;
  placed.kindOfGameObject = kind;
  placed.ObjectLocation = {x, y};
  return placed;
}

struct ShadowCase {
  const char* name;
  std::vector<GridGameObjects> pieces;  // besides the start point at (1, 5) driving up
  std::vector<Vec2Int> holes;
  // When false, no shadow may appear and the stop cell is not looked at.
  bool shown;
  Vec2Int stop;
};

// Adds the case parameter to the start point fixture, so the parameterised test can use the same
// helpers.
class ShadowCarTest : public StartPointTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowCarTest, TheShadowStopsBeforeTheFirstCarOrObstacleOnTheLine) {
  const ShadowCase& c = GetParam();
  auto record = MakeLevel(4, 6);
  record->gridGameObjects = c.pieces;
  record->gridGameObjects.push_back(Placed(Kind::StartPoint, 1, 5, 0, BoardDirection::Top));
  for (Vec2Int hole : c.holes) record->removeGrids.push_back({hole});
  PlayUntilWait(record);
  // The hint shows the car at the head of the queue, which is why the sprite checked below is the
  // red one, seen driving up.
  level().tempCarList = {PuzzleTemplates::kRedCar};

  StartPoint& start = StartAt({1, 5});
  // The event reaches start points by object id, so one that is off by one must leave this start
  // point without a shadow.
  EventBroker::CallShowSadowCar(start.gameObject().GetInstanceID() + 1);  // another start point's
  EXPECT_FALSE(start.lastShadowCar.IsValid());
  EventBroker::CallShowSadowCar(start.gameObject().GetInstanceID());
  ASSERT_EQ(start.lastShadowCar.IsValid(), c.shown);
  if (!c.shown) return;
  EXPECT_EQ(start.lastShadowCar->sprite()->name, "RedCar_BottomToTop");
  // Waits out the first delay and the whole slide. The extra 0.05 s falls within the 0.2 s for
  // which the shadow stays visible at its stop.
  eng.StepSeconds(StartPoint::kFirstSlideDelay + start.shadowCarSpeed + 0.05);
  const engine::Vec2 size = cell();
  // World y falls as the row number grows, so stop cell (1, 1) lies one cell right of the origin
  // and one cell below it.
  const engine::Vec3 stop{size.x * c.stop.x, -size.y * c.stop.y, 0};
  const engine::Vec3 at = start.lastShadowCar->transform().position();
  EXPECT_NEAR(at.x, stop.x, 1e-4);
  EXPECT_NEAR(at.y, stop.y, 1e-4);
}

// A car at (1, 0) stops the shadow at (1, 1) and a cone at (1, 2) stops it at (1, 3); holes are
// passed over, and with nothing on the line there is no hint. The case names become part of the
// test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    StartPointTest, ShadowCarTest,
    ::testing::Values(
        ShadowCase{"CarAtTheFarEnd", {Piece(Kind::RedCar, 1, 0)}, {}, true, {1, 1}},
        ShadowCase{"HolesDoNotStopIt", {Piece(Kind::RedCar, 1, 0)}, {{1, 2}, {1, 3}}, true, {1, 1}},
        ShadowCase{"AnObstacleStopsIt", {Piece(Kind::Cone1, 1, 2)}, {}, true, {1, 3}},
        ShadowCase{"ACarBesideTheLineDoesNot", {Piece(Kind::RedCar, 2, 0)}, {}, false, {}},
        ShadowCase{"NothingOnTheLine", {}, {{1, 2}}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartPointTest, TheShadowCarSlidesFirstAfterTwoThirdsOfASecondThenEveryFiveThirdsAndHidesBetween) {
  auto record = MakeLevel(4, 6);
  record->gridGameObjects = {Placed(Kind::RedCar, 1, 0), Placed(Kind::StartPoint, 1, 5, 0, BoardDirection::Top)};
  PlayUntilWait(record);
  StartPoint& start = StartAt({1, 5});
  EventBroker::CallShowSadowCar(start.gameObject().GetInstanceID());
  ASSERT_TRUE(start.lastShadowCar.IsValid());
  const double t0 = eng.time().time;
  const float slide = start.shadowCarSpeed;

  // The times at which the shadow is seen, sampled every frame for three slides.
  std::vector<std::pair<double, double>> shown;  // (from, to)
  bool was = false;
  // With the timing in the test's name, slides begin near 0.67, 2.33 and 4.0 s. A fourth would
  // begin near 5.67 s, after the sampling ends.
  while (eng.time().time - t0 < 5.2) {
    eng.Step(kFrame);
    const bool is = start.lastShadowCar->enabled();
    const double t = eng.time().time - t0;
    // A change from hidden to seen opens a new interval, and each further visible frame moves its
    // end forward.
    if (is && !was) shown.push_back({t, t});
    if (is) shown.back().second = t;
    was = is;
  }
  ASSERT_EQ(shown.size(), 3u);
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    const double begin = StartPoint::kFirstSlideDelay + StartPoint::kSlideEvery * static_cast<double>(i);
    EXPECT_NEAR(shown[i].first, begin, 1.5 * kFrame);
    // The shadow rests 0.2 s at its stop before it hides. Sampling once a frame can miss the exact
    // moment, hence the tolerance of one and a half frames.
    EXPECT_NEAR(shown[i].second, begin + slide + 0.2, 1.5 * kFrame);
  }

  // The level screen's reset destroys the shadow: the hint ends.
  engine::Object& shadow = start.lastShadowCar->gameObject();
  eng.Destroy(&shadow);
  start.lastShadowCar = {};
  // Longer than two slide intervals, so a hint still running would have had time to bring a shadow
  // back.
  eng.StepSeconds(4.0);
  EXPECT_FALSE(start.lastShadowCar.IsValid());
}

TEST_F(StartPointTest, ThePulseRepeatsUntilItIsReset) {
  PlayUntilWait(TwoStartPoints());
  StartPoint& start = StartAt({1, 4});
  auto scale = [&] { return start.transform().localScale().x; };
  start.Highlight();
  // The pulse takes half a second up to 1.4 and half a second back to 1.0, so samples half a
  // second apart catch the peak, the rest size and the next peak.
  eng.StepSeconds(0.5 + kFrame);
  EXPECT_NEAR(scale(), 1.4f, 0.02f);
  eng.StepSeconds(0.5);
  EXPECT_NEAR(scale(), 1.0f, 0.02f);
  eng.StepSeconds(0.5);
  EXPECT_NEAR(scale(), 1.4f, 0.02f);

  start.ResetHighlight();
  // The reset comes at the peak, and within half a second the scale must be back at exactly 1.
  eng.StepSeconds(0.5 + kFrame);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  eng.StepSeconds(1.0);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  // A full pulse lasts one second, so the scale alone could read 1.0 with the pulse still running;
  // this check rules that out.
  EXPECT_FALSE(engine::Tweens::IsTweening(start.gameObject()));
}

}  // namespace
