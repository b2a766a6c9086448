// Functional cells in a running turn loop, with real cars: a car stops on the first functional
// cell of its path; an arrow turns it and the sweep drives it on, a lock or sleeper cell keeps it.

#include "puzzle/CarBoardFixture.h"
#include "puzzle/cells/ArrowScript.h"
#include "puzzle/core/CellTemplates.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/obstacles/DynamicObstacle.h"

namespace {

using engine::Vec2Int;

class CellsInPlay : public CarBoardFixture {
 protected:
  engine::ObjectHandle Cell(const std::string& key, Vec2Int cell, BoardDirection direction = BoardDirection::Down) {
    engine::Object* object = eng.assets().InstantiateAsync(key).WaitForCompletion();
    EXPECT_NE(object, nullptr) << key;
    if (object == nullptr) return {};
    object->transform().SetPosition(WorldOf(cell));
    EventBroker::CallOnSetDefaultValuesOnLoad(object->GetInstanceID(), direction, cell, 0);
    return object->handle();
  }
};

TEST_F(CellsInPlay, ACarStopsOnAnArrowTurnsAndDrivesOnInTheArrowsDirection) {
  Open(5, 5);
  Cell(PuzzleTemplates::kArrow, {2, 3}, BoardDirection::Right);
  engine::Handle<CarController> car = Place(PuzzleTemplates::kRedCar, {2, 0}, BoardDirection::Down, true);
  std::vector<Vec2Int> stops;
  std::vector<BoardDirection> turns;
  car->OnDirectionChange.Connect([&] {
    turns.push_back(car->currentDirection);
    stops.push_back(car->currentPositionInArray);
  });
  ASSERT_TRUE(SweepToWait());
  EXPECT_EQ(turns, std::vector<BoardDirection>{BoardDirection::Right});
  EXPECT_EQ(stops, std::vector<Vec2Int>{Vec2Int(2, 3)});
  EXPECT_FALSE(car.IsValid());  // it drove off the right edge
  EXPECT_FALSE(CarAt({2, 3}).IsValid());
  engine::Handle<BaseFunctionalGrid> arrow;
  EXPECT_TRUE(GridFunctions::TryGetFunctionalGrid(level().board, {2, 3}, arrow));
  EXPECT_EQ(cars.Count(CellTemplates::kArrowSound), 1);
}

struct KeepingCell {
  const std::string* cell;
  GridGameObjects::CarState state;
};

class KeepingCells : public CellsInPlay, public ::testing::WithParamInterface<KeepingCell> {};

TEST_P(KeepingCells, KeepTheCarThatStopsOnThem) {
  const KeepingCell& c = GetParam();
  Open(4, 5);
  Cell(*c.cell, {1, 3});
  engine::Handle<CarController> car = Place(PuzzleTemplates::kBlueCar, {1, 0}, BoardDirection::Down, true);
  ASSERT_TRUE(SweepToWait());
  ASSERT_TRUE(car.IsValid());
  EXPECT_EQ(car->currentPositionInArray, Vec2Int(1, 3));
  EXPECT_EQ(CarAt({1, 3}), car);
  EXPECT_EQ(car->carState, c.state);
  if (c.state == GridGameObjects::CarState::Locked) {
    EXPECT_EQ(car->numberOfLocks, 1);
    EXPECT_TRUE(car->carLock->activeSelf());
  } else {
    EXPECT_TRUE(car->sleeping->activeSelf());
    // Its sleep mark holds the cell's obstacle slot, which keeps the car out of colour runs.
    ObstacleHandle mark;
    ASSERT_TRUE(GridFunctions::TryGetObstacle(level().board, {1, 3}, mark));
    ASSERT_TRUE(mark.As<DynamicObstacle>().IsValid());
    EXPECT_EQ(mark.As<DynamicObstacle>()->gameObject().GetInstanceID(), car->sleeping->GetInstanceID());
  }
  // The next sweep leaves it where it is.
  GridFunctions::MarkAsMovable(level().board, {1, 3});
  ASSERT_TRUE(SweepToWait());
  EXPECT_EQ(CarAt({1, 3}), car);
}

INSTANTIATE_TEST_SUITE_P(LockAndSleeper, KeepingCells,
                         ::testing::Values(KeepingCell{&PuzzleTemplates::kLockGrid, GridGameObjects::CarState::Locked},
                                           KeepingCell{&PuzzleTemplates::kSleeperGrid,
                                                       GridGameObjects::CarState::Sleeping}));

}  // namespace
