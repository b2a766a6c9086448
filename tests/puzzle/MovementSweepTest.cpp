// The movement sweep's line scan: one table of lines, each read from its exit edge inward, played
// in all four directions on a board turned to match; and the sweep's cycle of directions.

#include "puzzle/board/BoardState.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/cells/BaseFunctionalGrid.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/states/MovementCheckState.h"

#include "foundation/events/EventBroker.h"
#include "puzzle/tiles/Tiles.h"

#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Vec2Int;
using Direction = MovementCheckState::Direction;
using Type = MovementCheckState::MovenmentType;
using Details = MovementCheckState::MovementDetails;

class Cone : public DynamicObstacle {
 public:
  void SetLayerToTutorial() override {}
  void SetLayerToNormal() override {}
};

constexpr int kSize = 6;
constexpr int kLine = 2;

// A car expected to be told something: its place k along the line (0 at the exit edge), where it
// leaves (−1: past the edge), how many cells it may go and why it stops.
struct Told {
  int k;
  int endK;
  int cells;
  Type type;
};

// '.' empty, '#' obstacle, '_' hole, '0' a cell never laid, 'a' functional cell, '>' car facing the direction, 'A' such a
// car on a functional cell, 'x' car facing another way, 'L' locked car facing the direction.
struct Line {
  const char* name;
  const char* cells;
  std::vector<Told> told;
};

const Line kLines[] = {
    {"open line", ".....>", {{5, -1, 5, Type::moveToEnd}}},
    {"obstacle", "#.>...", {{2, -1, 1, Type::moveTowardsObstacle}}},
    {"arrow", ".a.>..", {{3, -1, 2, Type::moveTowardsFunctionalGrid}}},
    {"block closes up", "#..>.>", {{3, -1, 2, Type::moveTowardsObstacle}, {5, -1, 3, Type::moveTowardsObstacle}}},
    {"car at the edge stays", ">.....", {{0, -1, 0, Type::moveToEnd}}},
    {"car at the edge blocks", ">.>...", {{0, -1, 0, Type::moveToEnd}, {2, -1, 1, Type::moveTowardsObstacle}}},
    {"car facing away blocks", "x.>...", {{2, -1, 1, Type::moveTowardsObstacle}}},
    {"locked car blocks", "L.>...", {{2, -1, 1, Type::moveTowardsObstacle}}},
    {"hole is the way out", "._.>..", {{3, 1, 3, Type::moveToEnd}}},
    {"hole behind a blocker", "#_.>..", {{3, 1, 2, Type::moveTowardsObstacle}}},
    {"cell never laid is a hole", "0.>...", {{2, 0, 2, Type::moveToEnd}}},
    {"cell never laid behind a blocker", "#0.>..", {{3, 1, 2, Type::moveTowardsObstacle}}},
    {"car on an arrow", "..A.>.",
     {{2, -1, 2, Type::moveToEnd}, {4, -1, 2, Type::moveTowardsFunctionalGrid}}},
    {"car on an arrow at the edge", "A.>...",
     {{0, -1, 0, Type::moveToEnd}, {2, -1, 1, Type::moveTowardsObstacle}}},
};

// The cell k along line i for a car driving in direction d; k = −1 is the cell past the edge.
Vec2Int CellOf(Direction d, int i, int k) {
  switch (d) {
    case Direction::Down: return {i, kSize - 1 - k};
    case Direction::Left: return {k, i};
    case Direction::Top: return {i, k};
    default: return {kSize - 1 - k, i};
  }
}

Direction Other(Direction d) { return d == Direction::Down ? Direction::Left : Direction::Down; }

// A board of kSize × kSize laid tiles in the test's engine.
class SweepBoard {
 public:
  explicit SweepBoard(engine::Engine& eng) : eng(eng) {
    board.CreateGrid(kSize, kSize);
    for (auto& column : board.gridData)
      for (auto& cell : column) {
        cell = std::make_shared<GridData>();
        cell->baseTile = Make<Tiles>();
      }
  }

  template <class T>
  engine::Handle<T> Make() {
    return engine::MakeHandle(&eng.CreateObject("piece").AddComponent<T>());
  }

  // Lays `line` on line kLine for direction d; answers the cars by their place k.
  std::vector<engine::Handle<CarController>> Lay(const Line& line, Direction d) {
    std::vector<engine::Handle<CarController>> cars(kSize);
    for (int k = 0; k < kSize; ++k) {
      std::shared_ptr<GridData>& slot = board.gridData[CellOf(d, kLine, k).x][CellOf(d, kLine, k).y];
      const char c = line.cells[k];
      if (c == '0') {
        slot.reset();
        continue;
      }
      GridData& cell = *slot;
      if (c == '_') cell.baseTile.Reset();
      if (c == '#') cell.obstacle = Make<Cone>();
      if (c == 'a' || c == 'A') cell.functionalGrid = Make<BaseFunctionalGrid>();
      if (c == '>' || c == 'A' || c == 'x' || c == 'L') {
        cars[k] = Make<CarController>();
        cars[k]->currentDirection = c == 'x' ? Other(d) : d;
        if (c == 'L') cars[k]->carState = GridGameObjects::CarState::Locked;
        cell.car = cars[k];
      }
    }
    return cars;
  }

  engine::Engine& eng;
  BoardState board;
};

class MovementSweep : public ::testing::Test {
 protected:
  engine::Engine eng;
  SweepBoard sweep{eng};
  BoardState& board = sweep.board;
  std::vector<engine::Handle<CarController>> Lay(const Line& line, Direction d) { return sweep.Lay(line, d); }
};

TEST_F(MovementSweep, EachLineTellsItsCarsTheSameInEveryDirection) {
  for (Direction d : {Direction::Down, Direction::Left, Direction::Top, Direction::Right}) {
    for (const Line& line : kLines) {
      SCOPED_TRACE(std::string(line.name) + " facing " + std::to_string(static_cast<int>(d)));
      SweepBoard fresh(eng);
      auto cars = fresh.Lay(line, d);
      fresh.board.movableXs = GridFunctions::LineBit(kLine);
      fresh.board.movableYs = GridFunctions::LineBit(kLine);
      MovementCheckState::ScanDirection(fresh.board, d);

      const Vec2Int s = GridFunctions::DirectionStep(d);
      std::vector<bool> expected(kSize, false);
      for (const Told& t : line.told) {
        expected[t.k] = true;
        const Details want{CellOf(d, kLine, t.endK), Vec2Int(s.x * t.cells, s.y * t.cells), t.type};
        EXPECT_EQ(cars[t.k]->movementDetails(), want) << "car at " << t.k;
      }
      for (int k = 0; k < kSize; ++k)
        if (!cars[k].empty() && !expected[k]) {
          EXPECT_EQ(cars[k]->movementDetails(), Details{}) << "car at " << k;
        }
    }
  }
}

TEST_F(MovementSweep, OnlyLinesMarkedMovableAreScanned) {
  auto cars = Lay(kLines[0], Direction::Down);
  board.movableXs = GridFunctions::LineBit(kLine + 1);
  board.movableYs = ~uint32_t{0};  // rows do not count for a column scan
  MovementCheckState::ScanDirection(board, Direction::Down);
  EXPECT_EQ(cars[5]->movementDetails(), Details{});

  board.movableXs |= GridFunctions::LineBit(kLine);
  MovementCheckState::ScanDirection(board, Direction::topToLeft);  // a track bend scans nothing
  EXPECT_EQ(cars[5]->movementDetails(), Details{});
  MovementCheckState::ScanDirection(board, Direction::Down);
  EXPECT_EQ(cars[5]->movementDetails().movenmentType, Type::moveToEnd);
}

// A car waiting for MoveCars.
struct Waiting {
  std::vector<Direction> heard;
  void Move(Direction d) { heard.push_back(d); }
};

TEST(MovementSweepCycle, ASweepEndsInMatchingAfterACycleThatMovedNothing) {
  struct Case {
    const char* name;
    Direction start;
    int movingStep;  // the sweep step at which a car answers MoveCars; −1: none
    std::vector<Direction> examined;
  };
  using D = Direction;
  const Case cases[] = {
      {"entering car that cannot move", D::Top, -1, {D::Top, D::Right}},
      {"nothing moves from Down", D::Down, -1, {D::Down, D::Left, D::Top, D::Right}},
      {"a move on Left runs one more cycle", D::Down, 1,
       {D::Down, D::Left, D::Top, D::Right, D::Down, D::Left, D::Top, D::Right}},
      {"a move on Right needs two quiet Right steps", D::Top, 1,
       {D::Top, D::Right, D::Down, D::Left, D::Top, D::Right, D::Down, D::Left, D::Top, D::Right}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventBroker::ResetAllForTests();
    engine::Engine eng;
    engine::Random random{1};
    auto& manager = eng.CreateObject("Level State Manager").AddComponent<LevelStateManager>();
    manager.SetRandom(&random);
    eng.Step(1.0f / 60.0f);
    manager.MovementCheckState.currentDirection = c.start;
    manager.GoToState(&manager.MovementCheckState, nullptr);

    Waiting car;
    std::vector<Direction> examined;
    for (int frame = 0; frame < 40 && manager.currentState != &manager.processState; ++frame) {
      if (manager.currentState != &manager.MovementCheckState) {
        eng.Step(1.0f / 60.0f);  // the transition sees no moving car
        continue;
      }
      const bool answers = static_cast<int>(examined.size()) == c.movingStep;
      examined.push_back(manager.MovementCheckState.currentDirection);
      if (answers) EventBroker::MoveCars.Subscribe(&car, &Waiting::Move);
      eng.Step(1.0f / 60.0f);
      if (answers) EventBroker::MoveCars.Unsubscribe(&car, &Waiting::Move);
    }
    EXPECT_EQ(manager.currentState, &manager.processState);
    EXPECT_EQ(examined, c.examined);
    EXPECT_EQ(manager.MovementCheckState.currentDirection, D::Down);
    EXPECT_FALSE(manager.MovementCheckState.wentToTransition);
    if (c.movingStep >= 0) {
      EXPECT_EQ(car.heard, std::vector<Direction>{c.examined[c.movingStep]});
    }
  }
  EventBroker::ResetAllForTests();
}

}  // namespace
