// The board: cell look-ups on and off the board, destroyed objects, line marks and their scans,
// colour counts and cell geometry.

#include "puzzle/board/BoardState.h"
#include "puzzle/board/ColorFunctions.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/cells/BaseFunctionalGrid.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/tiles/StartPoint.h"
#include "puzzle/tiles/Tiles.h"

#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Vec2Int;
using Ulvren::CarColor;

// The smallest concrete dynamic obstacle: both layer hooks do nothing, since the tests here only
// ask which kind of obstacle a slot holds.
class Cone : public DynamicObstacle {
 public:
  void SetLayerToTutorial() override {}
  void SetLayerToNormal() override {}
};

// An obstacle that is not a dynamic one.
class Gate : public engine::Component, public IObstacle {
 public:
  void SetLayerToTutorial() override {}
  void SetLayerToNormal() override {}
};

// An engine and a 7 by 9 board whose cells all start as empty GridData, so a test fills just the
// slots it is about. The board is declared after the engine and so is destroyed before it.
class Board : public ::testing::Test {
 protected:
  Board() {
    board.CreateGrid(7, 9);
    // At dereferences the cell pointer unchecked, so each cell needs its own GridData before a
    // test runs.
    for (auto& column : board.gridData)
      for (auto& cell : column) cell = std::make_shared<GridData>();
  }

  template <class T>
  engine::Handle<T> Make(const char* name) {
    // Each component gets an object of its own, so destroying one piece's object leaves the other
    // pieces in the test alone.
    return engine::MakeHandle(&eng.CreateObject(name).AddComponent<T>());
  }
  // Column first, then row. The cell must exist: after a test resets a cell's pointer, that cell
  // may be reached only through GridFunctions.
  GridData& At(int x, int y) { return *board.gridData[x][y]; }

  engine::Engine eng;
  BoardState board;
};

TEST_F(Board, LookUpsOffTheBoardOrOnMissingCellsAnswerFalseAndClearTheResult) {
  auto car = Make<CarController>("car");
  At(0, 0).car = car;
  board.gridData[1][0].reset();  // not made yet

  // The valid columns are 0 to 6 and the rows 0 to 8, so the first four cells lie one step past
  // each edge. The fifth, (1, 0), is on the board but its GridData was reset above.
  for (Vec2Int cell : {Vec2Int(-1, 0), Vec2Int(7, 0), Vec2Int(0, -1), Vec2Int(0, 9), Vec2Int(1, 0)}) {
    // The result starts out holding a live car. An empty handle afterwards therefore proves that
    // the failed look-up cleared it, not merely that nothing was written.
    engine::Handle<CarController> found = car;
    EXPECT_FALSE(GridFunctions::TryGetCar(board, cell, found)) << cell.x << "," << cell.y;
    EXPECT_TRUE(found.empty());
    engine::ObjectHandle tileObject = car->gameObject().handle();
    EXPECT_FALSE(GridFunctions::TryGetTile(board, cell, tileObject));
    EXPECT_TRUE(tileObject.empty());
    ObstacleHandle obstacle;
    EXPECT_FALSE(GridFunctions::TryGetObstacle(board, cell, obstacle));
    EXPECT_EQ(GridFunctions::GetCell(board, cell), nullptr);
  }
  engine::Handle<CarController> found;
  EXPECT_TRUE(GridFunctions::TryGetCar(board, {0, 0}, found));
  EXPECT_EQ(found, car);

  // A board on which CreateGrid was never called has no columns, so even (0, 0) must count as off
  // the board instead of being indexed.
  BoardState empty;
  EXPECT_FALSE(GridFunctions::TryGetCar(empty, {0, 0}, found));
}

// Fills some slots of one cell and a single slot of another, then checks that a filled slot does
// not make its neighbours answer. (2, 3) has no flat object, and (4, 4) has a flat object without
// a tile.
TEST_F(Board, EachSlotAnswersOnItsOwnAndAHoleHasNoTile) {
  auto tile = Make<Tiles>("tile");
  auto startPoint = Make<StartPoint>("start point");
  auto grass = Make<BaseFlatObject>("grass");
  auto arrow = Make<BaseFunctionalGrid>("arrow");
  At(2, 3).baseTile = tile;
  At(2, 3).startPoint = startPoint;
  At(2, 3).functionalGrid = arrow;
  At(4, 4).flatObject = grass;  // (4, 4) is a hole

  engine::Handle<Tiles> foundTile;
  EXPECT_TRUE(GridFunctions::TryGetTile(board, {2, 3}, foundTile));
  EXPECT_EQ(foundTile, tile);
  // TryGetTile has two overloads, one giving the Tiles component and one the object that carries
  // it. Both must agree on the same cell.
  engine::ObjectHandle tileObject;
  EXPECT_TRUE(GridFunctions::TryGetTile(board, {2, 3}, tileObject));
  EXPECT_EQ(tileObject, tile->gameObject().handle());
  engine::Handle<StartPoint> foundStart;
  EXPECT_TRUE(GridFunctions::TryGetStartPoint(board, {2, 3}, foundStart));
  engine::Handle<BaseFunctionalGrid> foundArrow;
  EXPECT_TRUE(GridFunctions::TryGetFunctionalGrid(board, {2, 3}, foundArrow));
  engine::Handle<BaseFlatObject> foundFlat;
  EXPECT_FALSE(GridFunctions::TryGetFlatObject(board, {2, 3}, foundFlat));

  // Both results still hold the tile of (2, 3) here, yet the answer for the hole has to be false.
  EXPECT_FALSE(GridFunctions::TryGetTile(board, {4, 4}, foundTile));
  EXPECT_FALSE(GridFunctions::TryGetTile(board, {4, 4}, tileObject));
  EXPECT_TRUE(GridFunctions::TryGetFlatObject(board, {4, 4}, foundFlat));
  EXPECT_EQ(foundFlat, grass);
}

TEST_F(Board, DestroyedObjectsReadAsAbsentInEverySlot) {
  auto car = Make<CarController>("car");
  auto tile = Make<Tiles>("tile");
  auto cone = Make<Cone>("cone");
  auto grass = Make<BaseFlatObject>("grass");
  At(1, 1).car = car;
  At(1, 1).baseTile = tile;
  At(1, 1).obstacle = cone;
  At(1, 1).flatObject = grass;
  // The car and the obstacle are found while alive first, so the false answers further down come
  // from the destruction and not from a wrong set-up.
  engine::Handle<CarController> foundCar;
  ASSERT_TRUE(GridFunctions::TryGetCar(board, {1, 1}, foundCar));
  ObstacleHandle obstacle;
  ASSERT_TRUE(GridFunctions::TryGetObstacle(board, {1, 1}, obstacle));

  eng.Destroy(&car->gameObject());
  eng.Destroy(&tile->gameObject());
  eng.Destroy(&cone->gameObject());
  eng.Destroy(grass.Get());  // only the component goes
  // The look-ups are made after a frame has passed; what they answer between Destroy and the step
  // is not covered. The slots of (1, 1) are never reset by the test, so the stale handles
  // themselves have to read as absent.
  eng.Step(1.0f / 60);

  EXPECT_FALSE(GridFunctions::TryGetCar(board, {1, 1}, foundCar));
  engine::Handle<Tiles> foundTile;
  EXPECT_FALSE(GridFunctions::TryGetTile(board, {1, 1}, foundTile));
  engine::ObjectHandle tileObject;
  EXPECT_FALSE(GridFunctions::TryGetTile(board, {1, 1}, tileObject));
  // A removed obstacle left in its slot does not block the cell either.
  EXPECT_FALSE(GridFunctions::TryGetObstacle(board, {1, 1}, obstacle));
  // The earlier look-up had filled this handle with the cone, so being empty now means it was
  // cleared.
  EXPECT_TRUE(obstacle.empty());
  engine::Handle<DynamicObstacle> dynamic;
  EXPECT_FALSE(GridFunctions::TryGetDynamicObstacle(board, {1, 1}, dynamic));
  engine::Handle<BaseFlatObject> foundFlat;
  EXPECT_FALSE(GridFunctions::TryGetFlatObject(board, {1, 1}, foundFlat));
}

TEST_F(Board, OnlyADynamicObstacleAnswersTheDynamicObstacleQuery) {
  auto cone = Make<Cone>("cone");
  auto gate = Make<Gate>("gate");
  At(0, 0).obstacle = cone;
  At(1, 0).obstacle = gate;

  ObstacleHandle obstacle;
  engine::Handle<DynamicObstacle> dynamic;
  EXPECT_TRUE(GridFunctions::TryGetObstacle(board, {0, 0}, obstacle));
  // Gate has two bases, and the address of its IObstacle part need not be that of the whole
  // object. The casts make both sides of these comparisons IObstacle pointers.
  EXPECT_EQ(obstacle.Get(), static_cast<IObstacle*>(cone.Get()));
  EXPECT_TRUE(GridFunctions::TryGetDynamicObstacle(board, {0, 0}, dynamic));
  EXPECT_EQ(dynamic.Get(), cone.Get());

  EXPECT_TRUE(GridFunctions::TryGetObstacle(board, {1, 0}, obstacle));
  EXPECT_EQ(obstacle.Get(), static_cast<IObstacle*>(gate.Get()));
  // The handle still holds the cone from the query before. A gate must give false and also empty
  // it, or a caller could go on with the wrong obstacle.
  EXPECT_FALSE(GridFunctions::TryGetDynamicObstacle(board, {1, 0}, dynamic));
  EXPECT_TRUE(dynamic.empty());
}

// A mark stores its column and its row in two separate masks, so a cell is movable when both its
// lines are marked, even if two different cells marked them.
TEST_F(Board, MovableChecksTheColumnAndTheRowWhoeverMarkedThem) {
  GridFunctions::MarkAsMovable(board, {3, 5});
  EXPECT_TRUE(GridFunctions::CheckIfIsMovable(board, {3, 5}));
  // Column 3 is marked but row 7 is not. The next check, (5, 3), would pass if columns and rows
  // were swapped, because the only mark so far is (3, 5).
  EXPECT_FALSE(GridFunctions::CheckIfIsMovable(board, {3, 7}));
  EXPECT_FALSE(GridFunctions::CheckIfIsMovable(board, {5, 3}));
  // This adds column 6 and row 7. Together with column 3 from the first mark, that makes (3, 7)
  // movable although nobody marked that cell.
  GridFunctions::MarkAsMovable(board, {6, 7});
  EXPECT_TRUE(GridFunctions::CheckIfIsMovable(board, {3, 7}));
  GridFunctions::MarkAsMovable(board, {5, 0});
  GridFunctions::MarkAsMovable(board, {0, 3});
  EXPECT_TRUE(GridFunctions::CheckIfIsMovable(board, {5, 3}));
  EXPECT_EQ(board.movableXs, (1u << 0) | (1u << 3) | (1u << 5) | (1u << 6));
  EXPECT_EQ(board.movableYs, (1u << 0) | (1u << 3) | (1u << 5) | (1u << 7));

  // Matching marks go into masks of their own: after four movable marks, these hold just column 2
  // and row 4.
  GridFunctions::MarkAsMatching(board, {2, 4});
  EXPECT_EQ(board.matchingXs, 1u << 2);
  EXPECT_EQ(board.matchingYs, 1u << 4);
}

TEST_F(Board, LineScansCoverTheBoardsLinesAndStopBeforeLines30And31) {
  // Collects the visited lines in order, so the checks below cover the order of the scan as well
  // as its content.
  auto scan = [](uint32_t mask, int lineCount) {
    std::vector<int> lines;
    GridFunctions::ForEachMarkedLine(mask, lineCount, [&](int line) { lines.push_back(line); });
    return lines;
  };
  BoardState wide;
  // A mark off the board sets bit (index mod 32): column -1 is bit 31, row 30 is bit 30.
  GridFunctions::MarkAsMatching(wide, {-1, 30});
  EXPECT_EQ(wide.matchingXs, 1u << 31);
  EXPECT_EQ(wide.matchingYs, 1u << 30);
  GridFunctions::MarkAsMatching(wide, {0, 2});
  GridFunctions::MarkAsMatching(wide, {29, 29});

  // Bit 31 does not hide the lines below it, and neither 30 nor 31 is ever visited.
  EXPECT_EQ(scan(wide.matchingXs, 32), (std::vector<int>{0, 29}));
  EXPECT_EQ(scan(wide.matchingYs, 32), (std::vector<int>{2, 29}));
  EXPECT_EQ(scan(0xFFFFFFFFu, 30).size(), 30u);
  // A smaller board scans only its own lines.
  EXPECT_EQ(scan(wide.matchingYs, 9), (std::vector<int>{2}));
  EXPECT_TRUE(scan(0, 30).empty());
}

TEST_F(Board, ColourCountsKeepEntriesOnlyWhileCarsOfThatColourAreOnTheBoard) {
  ColorFunctions::AddToColor(board, CarColor::Red);
  ColorFunctions::AddToColor(board, CarColor::Red);
  ColorFunctions::AddToColor(board, CarColor::Blue);
  // None is not a colour to count: it gets no entry, which is why the map below has two entries,
  // red and blue.
  ColorFunctions::AddToColor(board, CarColor::None);
  EXPECT_EQ(ColorFunctions::GetColorCount(board, CarColor::Red), 2);
  EXPECT_EQ(ColorFunctions::GetColorCount(board, CarColor::None), 0);
  EXPECT_EQ(board.colorCounter.size(), 2u);

  ColorFunctions::SubtractFromColor(board, CarColor::Red);
  EXPECT_EQ(ColorFunctions::GetColorCount(board, CarColor::Red), 1);
  // Red goes from 2 to 1 to 0, and at 0 its entry is erased, so the map's size stays the number of
  // colours present.
  ColorFunctions::SubtractFromColor(board, CarColor::Red);
  EXPECT_EQ(board.colorCounter.count(CarColor::Red), 0u);
  EXPECT_EQ(ColorFunctions::GetColorCount(board, CarColor::Red), 0);
  ColorFunctions::SubtractFromColor(board, CarColor::Red);  // nothing left to take
  ColorFunctions::SubtractFromColor(board, CarColor::Green);
  // Comparing the whole map shows that taking from an absent colour neither adds an entry nor
  // leaves a negative count.
  EXPECT_EQ(board.colorCounter, (std::map<CarColor, int>{{CarColor::Blue, 1}}));

  board.colorCounter[CarColor::Gray] = 0;  // an entry that should not be there goes on the next take
  ColorFunctions::SubtractFromColor(board, CarColor::Gray);
  EXPECT_EQ(board.colorCounter.count(CarColor::Gray), 0u);
}

TEST(BoardGeometry, CellsWorldPointsDirectionsAndDrawOrders) {
  const engine::Vec2 unit{1, 1};
  EXPECT_EQ(GridFunctions::CellToWorld({0, 0}, unit), engine::Vec3(0, 0, 0));
  // Rows grow downwards while world y grows upwards, hence the minus sign on y.
  EXPECT_EQ(GridFunctions::CellToWorld({2, 3}, unit), engine::Vec3(2, -3, 0));
  EXPECT_EQ(GridFunctions::CellToWorld({2, 3}, {1.5f, 2.0f}), engine::Vec3(3, -6, 0));
  // Halves go to the even neighbour.
  EXPECT_EQ(GridFunctions::WorldToCell({2.5f, -0.5f, 0}, unit), Vec2Int(2, 0));
  // Column 3.5 goes to 4 and row 1.5 to 2, while 2.5 and 0.5 above go down to 2 and 0. Rounding
  // halves away from zero would fail the line above.
  EXPECT_EQ(GridFunctions::WorldToCell({3.5f, -1.5f, 0}, unit), Vec2Int(4, 2));
  // 3.0 / 1.5 is column 2, and 6.2 / 2.0 is 3.1, which rounds to row 3.
  EXPECT_EQ(GridFunctions::WorldToCell({3.0f, -6.2f, 0}, {1.5f, 2.0f}), Vec2Int(2, 3));

  EXPECT_EQ(GridFunctions::DirectionStep(BoardDirection::Down), Vec2Int(0, 1));
  EXPECT_EQ(GridFunctions::DirectionStep(BoardDirection::Left), Vec2Int(-1, 0));
  EXPECT_EQ(GridFunctions::DirectionStep(BoardDirection::Top), Vec2Int(0, -1));
  EXPECT_EQ(GridFunctions::DirectionStep(BoardDirection::Right), Vec2Int(1, 0));

  // The 63 tiles of a 7 by 9 board run from 62 at the first cell down to 0 at the last. Objects
  // run the other way and need just the column count: (6, 8) gives 8 * 7 + 6 = 62.
  EXPECT_EQ(GridFunctions::TileSortingOrder({0, 0}, 7, 9), 62);
  EXPECT_EQ(GridFunctions::TileSortingOrder({6, 8}, 7, 9), 0);
  EXPECT_EQ(GridFunctions::ObjectSortingOrder({6, 8}, 7), 62);
  EXPECT_EQ(GridFunctions::ObjectSortingOrder({0, 0}, 7), 0);
}

}  // namespace
