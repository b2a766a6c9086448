// Car removal and the match pass: exit scores, locks under a run, runs of every length both ways,
// the crossing of two runs, the colour bookkeeping when a colour's last car goes, and the tow
// truck's colour elimination.

#include "puzzle/CarBoardFixture.h"
#include "puzzle/board/ColorFunctions.h"
#include "puzzle/cells/BaseFlatObject.h"

#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Vec2Int;
using Direction = BoardDirection;
using Ulvren::CarColor;

// Places cars and flat pieces on a small board, enters a state or raises an event, steps the
// engine, then reads back the cells, the level's counters and the recorded scores and sounds.
// Removal has two stages that the tests check apart: the cell is emptied and the car counted
// first, while the car object lives on until its effects end. Cars must be placed and their lines
// marked before the process state is entered.
class CarRemovalTest : public CarBoardFixture {
 protected:
  // A red car in every cell of `cells`, its lines marked for matching.
  std::vector<engine::Handle<CarController>> Reds(const std::vector<Vec2Int>& cells) {
    std::vector<engine::Handle<CarController>> laid;
    for (Vec2Int c : cells) {
      laid.push_back(Place(PuzzleTemplates::kRedCar, c, Direction::Down));
      GridFunctions::MarkAsMatching(level().board, c);
    }
    return laid;
  }
  // A flat piece of template `key` lying in `cell`.
  engine::ObjectHandle Lay(const std::string& key, Vec2Int cell) {
    engine::Object* piece = eng.assets().InstantiateAsync(key).WaitForCompletion();
    // An ASSERT macro cannot be used in a function that returns a value, so a failed load is
    // reported here and an empty handle goes back to the caller.
    EXPECT_NE(piece, nullptr);
    if (piece == nullptr) return {};
    piece->transform().SetPosition(WorldOf(cell));
    EventBroker::CallOnSetDefaultValuesOnLoad(piece->GetInstanceID(), Direction::Top, cell, 0);
    return piece->handle();
  }
  std::string FlatAt(Vec2Int cell) {
    engine::Handle<BaseFlatObject> flat;
    return GridFunctions::TryGetFlatObject(level().board, cell, flat) ? flat->gameObject().name() : "";
  }
  int Entries(const std::string& effect) {
    // Equal names are counted separately, so three cars playing one effect give 3, and the number
    // falls back to 0 once their entries are taken out.
    return static_cast<int>(std::count(level().activeVFX.begin(), level().activeVFX.end(), effect));
  }
};

TEST_F(CarRemovalTest, ExitsInOneTurnScoreUpwardsAndAnObjectiveCarAlwaysScores250) {
  // Each exit in a turn is worth 5 more than the one before, starting at 30: 30, 35, 40. The
  // ambulance in second place scores 250 instead of 35 but still uses up its step, so the cars
  // after it get 40 and 45.
  struct Case {
    std::vector<std::string> cars;  // one per column, left to right; all leave together
    std::vector<int> scores;
  };
  const Case cases[] = {
      {{PuzzleTemplates::kRedCar, PuzzleTemplates::kBlueCar, PuzzleTemplates::kGreenCar}, {30, 35, 40}},
      {{PuzzleTemplates::kRedCar, PuzzleTemplates::kAmbulance, PuzzleTemplates::kGreenCar, PuzzleTemplates::kRedCar},
       {30, 250, 40, 45}},
  };
  Open(4, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scores.size());
    cars.scores.clear();
    level().numberOfCarsMovedOut = 0;
    for (size_t x = 0; x < c.cars.size(); ++x) {
      Place(c.cars[x], {static_cast<int>(x), 0}, Direction::Down);
      GridFunctions::MarkAsMovable(level().board, {static_cast<int>(x), 0});
    }
    Drive(Direction::Down);
    ASSERT_TRUE(eng.RunUntil([&] { return level().movingCars.empty(); }, 120));
    EXPECT_EQ(cars.scores, c.scores);
    EXPECT_EQ(level().numberOfCarsMovedOut, static_cast<int>(c.cars.size()));
    eng.StepSeconds(1);
  }
  // The ambulance's objective icon flew from its last tile.
  EXPECT_EQ(screen->CallsStartingWith("MoveObjectAnimation").size(), 1u);
}

TEST_F(CarRemovalTest, ALockedCarInARunLosesALockAndIsFreeOnlyWhenTheLastOneGoes) {
  // A run takes one lock: 2 locks become 1 and the car stays locked, 1 becomes 0 and the car is
  // free.
  struct Case {
    int locks;
    int locksLeft;
    bool stillLocked;
  };
  Open(7, 4);
  int first = 0;  // each case takes three columns of row 0
  for (const Case& c : {Case{2, 1, true}, Case{1, 0, false}}) {
    SCOPED_TRACE(c.locks);
    cars.sounds.clear();
    Reds({{first, 0}, {first + 2, 0}});
    engine::Handle<CarController> locked = Place(PuzzleTemplates::kRedCar, {first + 1, 0}, Direction::Down, false,
                                                 State::Locked, c.locks);
    GridFunctions::MarkAsMatching(level().board, {first + 1, 0});
    EventBroker::CallOnAllAnimationsEnd();  // the intro's end shows the lock
    ASSERT_TRUE(locked->carLock.IsValid());
    EXPECT_TRUE(locked->carLock->activeSelf());
    EXPECT_EQ(locked->carLockAnimator->GetInteger("lockNum"), c.locks);
    eng.Step(kFrame);

    level().GoToState(&level().processState, nullptr);
    eng.Step(kFrame);
    EXPECT_EQ(locked->numberOfLocks, c.locksLeft);
    EXPECT_EQ(locked->carState == State::Locked, c.stillLocked);
    EXPECT_EQ(cars.Count("UNLOCK"), 1);
    // Only the two outer cars count as destroyed, even when the last lock goes. The test does not
    // clear this counter, so finding 2 again in the second case also shows that it starts over
    // between turns.
    EXPECT_EQ(level().numberOfCarsDestroyed, 2);
    EXPECT_EQ(CarAt({first + 1, 0}), locked);

    // The next sweep drives a freed car off the board; a car still locked stays.
    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().waitForInputState; }, 600));
    EXPECT_EQ(locked.IsValid(), c.stillLocked);
    EXPECT_EQ(CarAt({first + 1, 0}).IsValid(), c.stillLocked);
    EXPECT_FALSE(CarAt({first, 0}).IsValid());
    EXPECT_FALSE(CarAt({first + 2, 0}).IsValid());
    // A step of four leaves column 3 empty between the runs in columns 0 to 2 and 4 to 6. The car
    // still locked in column 1 remains on the board, and the gap keeps it out of the second run.
    first += 4;
  }
}

TEST_F(CarRemovalTest, RunsOfThreeFourAndFiveGoFromRowsAndColumnsAndTheTurnSweepsAgain) {
  struct Case {
    int length;
    bool column;
  };
  const Case cases[] = {{3, false}, {4, false}, {5, false}, {3, true}, {4, true}, {5, true}};
  Open(5, 5);
  Place(PuzzleTemplates::kBlueCar, {0, 0}, Direction::Left);  // at its edge: it stays throughout
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length * 10 + c.column);
    cars.scores.clear();
    cars.sounds.clear();
    std::vector<Vec2Int> cells;
    for (int k = 0; k < c.length; ++k) cells.push_back(c.column ? Vec2Int(4, k) : Vec2Int(k, 4));
    Reds(cells);
    eng.Step(kFrame);
    level().GoToState(&level().processState, nullptr);
    eng.Step(kFrame);
    // One frame after the pass is entered the level is already in the effects state, with the
    // movement check lined up behind it, so the next sweep comes after the removal effects.
    EXPECT_EQ(level().currentState, &level().vfxState);
    EXPECT_EQ(level().nextState, &level().MovementCheckState);
    EXPECT_EQ(level().numberOfconsecutiveMatches, 1);
    EXPECT_EQ(level().numberOfCarsDestroyed, c.length);
    EXPECT_EQ(Entries("CarDestroyAnimation"), c.length);
    for (Vec2Int cell : cells) EXPECT_FALSE(CarAt(cell).IsValid());
    ASSERT_EQ(cars.scores.size(), 1u);
    // The run pays once as a whole, each car being worth 10 times the length plus 20: 3 * 50 =
    // 150, 4 * 60 = 240, 5 * 70 = 350.
    EXPECT_EQ(cars.scores[0], c.length * (10 * c.length + 20));
    const char* sound = c.length == 3 ? "MATCH3-GROUP" : c.length == 4 ? "MATCH4" : "MATCH5";
    EXPECT_EQ(cars.Count(sound), 1);

    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().waitForInputState; }, 600));
    EXPECT_EQ(eng.assets().liveInstanceCount(PuzzleTemplates::kRedCar), 0u);
    EXPECT_EQ(eng.assets().liveInstanceCount(PuzzleTemplates::kBlueCar), 1u);
    EXPECT_EQ(ColorFunctions::GetColorCount(level().board, CarColor::Red), 0);
  }
}

TEST_F(CarRemovalTest, APlusShapedCrossingScoresRowThenColumnAndRemovesTheMiddleCarOnce) {
  Open(4, 4);
  auto laid = Reds({{0, 1}, {1, 1}, {2, 1}, {1, 0}, {1, 2}});
  const engine::Handle<CarController> middle = laid[1];
  eng.Step(kFrame);
  level().GoToState(&level().processState, nullptr);
  eng.Step(kFrame);
  ASSERT_EQ(level().horizontalList.size(), 1u);
  ASSERT_EQ(level().verticalList.size(), 1u);
  // Each run of three is worth 3 * 50 = 150. The column is the second run of the pass and counts
  // double, giving 300; the first score appears over the middle of the row.
  EXPECT_EQ(cars.scores, (std::vector<int>{150, 300}));
  EXPECT_NEAR(cars.scorePlaces[0].x, WorldOf({1, 1}).x, 1e-4);
  EXPECT_NEAR(cars.scorePlaces[0].y, WorldOf({1, 1}).y, 1e-4);
  // Handled by both runs: counted and animated twice.
  EXPECT_EQ(level().numberOfCarsDestroyed, 6);
  EXPECT_EQ(Entries("CarDestroyAnimation"), 6);
  engine::ScopedLogCapture log;
  ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().waitForInputState; }, 600));
  EXPECT_FALSE(middle.IsValid());
  EXPECT_EQ(eng.assets().liveInstanceCount(PuzzleTemplates::kRedCar), 0u);
  // The middle car is handled twice, yet red has to end at exactly 0; taking it off the count once
  // per run would give 5 - 6 = -1.
  EXPECT_EQ(ColorFunctions::GetColorCount(level().board, CarColor::Red), 0);
}

TEST_F(CarRemovalTest, TheLastCarOfAColourTakesItsTemplatesOffTheOfferAndTheQueue) {
  Open(4, 4);
  level().availableCarsList = {PuzzleTemplates::kRedCar, PuzzleTemplates::kGreyCar, PuzzleTemplates::kBlueCar};
  // Red stands in the queue twice, with blue in between, so the check at the end shows that both
  // copies go and the remaining names keep their order.
  level().tempCarList = {PuzzleTemplates::kRedCar, PuzzleTemplates::kBlueCar, PuzzleTemplates::kRedCar,
                         PuzzleTemplates::kGreyCar};
  engine::Handle<CarController> first = Place(PuzzleTemplates::kRedCar, {0, 0}, Direction::Down);
  engine::Handle<CarController> last = Place(PuzzleTemplates::kRedCar, {1, 0}, Direction::Down);
  Place(PuzzleTemplates::kGreyCar, {3, 3}, Direction::Down);
  eng.Step(kFrame);
  ASSERT_EQ(ColorFunctions::GetColorCount(level().board, CarColor::Red), 2);

  first->carDestructionScript->DestroyCar(0);
  eng.StepSeconds(0.5);
  EXPECT_FALSE(first.IsValid());
  EXPECT_EQ(level().tempCarList.size(), 4u);  // one red car is still on the board
  EXPECT_EQ(level().availableCarsList.size(), 3u);

  last->carDestructionScript->DestroyCar(0);
  eng.StepSeconds(0.5);
  // Blue stays in both lists although no blue car is on the board. The templates taken out belong
  // to the colour that has just lost its last car, not to each colour the board lacks.
  EXPECT_EQ(level().availableCarsList, (std::vector<std::string>{PuzzleTemplates::kGreyCar, PuzzleTemplates::kBlueCar}));
  EXPECT_EQ(level().tempCarList, (std::vector<std::string>{PuzzleTemplates::kBlueCar, PuzzleTemplates::kGreyCar}));
  // Reading the templates' tags left no car behind to take the next placement.
  eng.Step(kFrame);
  engine::Handle<CarController> next = Place(PuzzleTemplates::kBlueCar, {2, 2}, Direction::Down);
  EXPECT_EQ(CarAt({2, 2}), next);
  EXPECT_EQ(eng.assets().liveInstanceCount(PuzzleTemplates::kRedCar), 0u);
}

TEST_F(CarRemovalTest, ATowTruckEliminatingBlueSendsALaserToEveryUncoveredBlueCar) {
  Open(4, 4);
  // A plain car, a locked one and a sleeping one are all targets. The laser removes the locked car
  // outright, unlike a run, which would only take a lock.
  std::vector<engine::Handle<CarController>> blues = {
      Place(PuzzleTemplates::kBlueCar, {0, 0}, Direction::Down),
      Place(PuzzleTemplates::kBlueCar, {1, 1}, Direction::Down, false, State::Locked, 1),
      Place(PuzzleTemplates::kBlueCar, {2, 2}, Direction::Down, false, State::Sleeping),
  };
  engine::Handle<CarController> covered = Place(PuzzleTemplates::kBlueCar, {3, 3}, Direction::Down, false,
                                                State::UnderTarp);
  engine::Handle<CarController> red = Place(PuzzleTemplates::kRedCar, {0, 3}, Direction::Down);
  ASSERT_TRUE(covered->tarp.IsValid());
  EXPECT_EQ(covered->tarp->parent(), &covered->gameObject());
  EXPECT_FALSE(covered->tarpSpriteRenderer->enabled());
  eng.Step(kFrame);

  const engine::ObjectHandle snow = Lay(PuzzleTemplates::kSnow, {0, 0});  // melts with the car on it
  struct Melted {
    std::vector<int> ids;
    void On(int id) { ids.push_back(id); }
  } melted;
  EventBroker::OnDestroSnow.Subscribe(&melted, &Melted::On);
  engine::Object& effect = eng.CreateObject("Laser");
  EventBroker::CallOnElimainateAColor(CarColor::Blue, {5, 5}, effect.handle());
  EXPECT_EQ(Entries("TowTruckLaser"), 3);
  // At 0.35 seconds the cars still hold their cells; by 0.45 they are gone. The removal comes some
  // time after the event that sends the lasers.
  eng.StepSeconds(0.35);
  for (const auto& blue : blues) EXPECT_TRUE(CarAt(blue->currentPositionInArray).IsValid());
  eng.StepSeconds(0.1);
  EXPECT_EQ(Entries("TowTruckLaser"), 0);
  EXPECT_EQ(level().numberOfCarsDestroyed, 3);
  // The cells are written out because the car handles may no longer be valid at this point.
  for (Vec2Int cell : {Vec2Int(0, 0), Vec2Int(1, 1), Vec2Int(2, 2)}) EXPECT_FALSE(CarAt(cell).IsValid());
  EXPECT_EQ(CarAt({3, 3}), covered);
  EXPECT_EQ(CarAt({0, 3}), red);
  EXPECT_EQ(melted.ids, std::vector<int>{snow.instanceId()});
  // The event holds a pointer to the local `melted`, so the subscription has to end before the
  // test does, and ahead of the ASSERT below, which returns early when it fails.
  EventBroker::OnDestroSnow.Unsubscribe(&melted, &Melted::On);
  EXPECT_EQ(level().currentState, &level().vfxState);
  EXPECT_EQ(level().nextState, &level().MovementCheckState);
  EXPECT_EQ(level().MovementCheckState.currentDirection, Direction::Down);
  ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().waitForInputState; }, 600));
  EXPECT_TRUE(covered.IsValid());
}

// A car a run removed is still on its way out when a late laser reaches it; another car has
// taken its cell meanwhile, and keeps it.
TEST_F(CarRemovalTest, ALateLaserOnACarAlreadyRemovedLeavesTheCellToItsNewCar) {
  Open(4, 4);
  engine::Handle<CarController> first = Place(PuzzleTemplates::kBlueCar, {1, 1}, Direction::Down);
  eng.Step(kFrame);
  CarDestruction* removal = first->gameObject().GetComponent<CarDestruction>();
  ASSERT_NE(removal, nullptr);
  // This call empties the cell at once but leaves the car object alive, which opens the gap the
  // red car then fills.
  removal->DestoryCarOnColorMatch(0);
  EXPECT_FALSE(CarAt({1, 1}).IsValid());
  engine::Handle<CarController> second = Place(PuzzleTemplates::kRedCar, {1, 1}, Direction::Down);
  ASSERT_EQ(CarAt({1, 1}), second);

  ASSERT_TRUE(first.IsValid());
  removal->DestroyCar(0);
  EXPECT_EQ(CarAt({1, 1}), second);
  // Both calls on the blue car are counted, giving 2 for one car; what the second call must not do
  // is empty a cell that another car holds.
  EXPECT_EQ(level().numberOfCarsDestroyed, 2);
}

TEST_F(CarRemovalTest, ARunTouchingGrassSpreadsItToEveryBareCellOfTheRun) {
  Open(5, 5);
  level().currentLevelObjective = Ulvren::LevelData::Objective::Grass;
  Lay(PuzzleTemplates::kGrass, {0, 4});
  Lay(PuzzleTemplates::kSnow, {3, 4});
  Reds({{0, 4}, {1, 4}, {2, 4}, {3, 4}});
  // Laid after row 4 but scored before it, so the order of the runs does not follow the order of
  // placement. As the second run, row 4 doubles its 4 * 60 = 240 to 480.
  Reds({{0, 1}, {1, 1}, {2, 1}});  // touches no grass
  level().GoToState(&level().processState, nullptr);
  eng.Step(kFrame);
  EXPECT_EQ(FlatAt({1, 4}), PuzzleTemplates::kGrass);
  EXPECT_EQ(FlatAt({2, 4}), PuzzleTemplates::kGrass);
  // Snow already lies here, so the cell is not bare and the grass does not replace it.
  EXPECT_EQ(FlatAt({3, 4}), PuzzleTemplates::kSnow);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(FlatAt({x, 1}), "") << x;
  // Row 1 scores first, then row 4 (g = 2), then the two grass cells.
  EXPECT_EQ(cars.scores, (std::vector<int>{150, 2 * 240, 25, 25}));
  EXPECT_EQ(screen->CallsStartingWith("MoveObjectAnimation").size(), 2u);
}

TEST_F(CarRemovalTest, SnowUnderARunMeltsWhenIceIsAnObjectiveOfTheLevel) {
  using Objective = Ulvren::LevelData::Objective;
  struct Case {
    Objective first, second;
    int numberOfSecond;
    bool melts;
  };
  // Snow melts when Ice is the first objective, or the second one with a number of 1. The third
  // case has Ice second but a number of 0, so its snow stays, as it does without Ice.
  const Case cases[] = {{Objective::Ice, Objective::None, 0, true},
                        {Objective::Ambulance, Objective::Ice, 1, true},
                        {Objective::Ambulance, Objective::Ice, 0, false},
                        {Objective::Grass, Objective::None, 0, false}};
  Open(4, 4);
  struct Melted {
    std::vector<int> ids;
    void On(int id) { ids.push_back(id); }
  } melted;
  EventBroker::OnDestroSnow.Subscribe(&melted, &Melted::On);
  // Each case has a row of the four-row board to itself, because snow that does not melt is left
  // lying for the later cases.
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row);
    melted.ids.clear();
    level().currentLevelObjective = c.first;
    level().currentLevelSecondObjective = c.second;
    level().numberOfSecondObjectives = c.numberOfSecond;
    level().numberOfObjectives = 99;  // melted snow counts toward Ice: keep the level from being won
    const engine::ObjectHandle a = Lay(PuzzleTemplates::kSnow, {0, row});
    const engine::ObjectHandle b = Lay(PuzzleTemplates::kSnow, {2, row});
    Reds({{0, row}, {1, row}, {2, row}});
    level().GoToState(&level().processState, nullptr);
    eng.Step(kFrame);
    if (c.melts)
      EXPECT_EQ(melted.ids, (std::vector<int>{a.instanceId(), b.instanceId()}));
    else
      EXPECT_TRUE(melted.ids.empty());
    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().waitForInputState; }, 600));
    ++row;
  }
  EventBroker::OnDestroSnow.Unsubscribe(&melted, &Melted::On);
}

}  // namespace
