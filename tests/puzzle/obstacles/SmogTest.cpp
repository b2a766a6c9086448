// Smog: at each turn start one piece grows into a free neighbouring cell, unless smog was
// destroyed since the last check.

#include "puzzle/obstacles/HazardFixture.h"

#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/obstacles/Smog.h"
#include "puzzle/obstacles/SmogController.h"
#include "puzzle/tiles/Tiles.h"

#include "engine/rendering/SpriteRenderer.h"

#include <set>

namespace {

using engine::Vec2Int;
const BoardDirection kUp = BoardDirection::Top, kDown = BoardDirection::Down, kLeft = BoardDirection::Left,
                     kRight = BoardDirection::Right;

class SmogTest : public HazardFixture {
 protected:
  size_t Pieces() { return eng.assets().liveInstanceCount(PuzzleTemplates::kSmog); }
  SmogController& Controller() { return *SmogController::Instance(); }
  engine::Handle<Smog> SmogAt(Vec2Int cell) {
    ObstacleHandle slot;
    if (!GridFunctions::TryGetObstacle(level().board, cell, slot)) return {};
    engine::Handle<DynamicObstacle> obstacle = slot.As<DynamicObstacle>();
    return obstacle.IsValid() ? engine::MakeHandle(obstacle->GetComponent<Smog>()) : engine::Handle<Smog>{};
  }
  // From here on only the test runs the turn start's check, whatever the turn loop does meanwhile.
  void TakeOverChecks() { EventBroker::OnSmogCheck.Unsubscribe(&Controller(), &SmogController::CheckForEmptySpace); }
  // One turn start's check; then the new piece has its first frame.
  void Check() {
    Controller().CheckForEmptySpace();
    eng.Step(kFrame);
  }
  std::set<std::pair<int, int>> SmogCells() {
    std::set<std::pair<int, int>> cells;
    for (int x = 0; x < level().board.numberOfColumns(); ++x)
      for (int y = 0; y < level().board.numberOfRows(); ++y)
        if (SmogAt({x, y}).IsValid()) cells.insert({x, y});
    return cells;
  }
};

TEST_F(SmogTest, OnePieceGrowsPerTurnNextToTheFirstPieceThatHasRoom) {
  // The first piece is boxed in by the corner and two cars facing it; the second has room.
  Start(Board(5, 5, {Placed(Kind::Smog, 0, 0), Placed(Kind::Smog, 4, 4), Placed(Kind::RedCar, 1, 0, 0, kLeft),
                     Placed(Kind::RedCar, 0, 1, 0, kUp)}));
  // The first turn start has already grown one piece, beside the second piece.
  EXPECT_EQ(Pieces(), 3u);
  EXPECT_EQ(Played("SMOG-ON"), 1);
  std::set<std::pair<int, int>> cells = SmogCells();
  ASSERT_EQ(cells.size(), 3u);
  cells.erase({0, 0});
  cells.erase({4, 4});
  ASSERT_EQ(cells.size(), 1u);
  const Vec2Int grown(cells.begin()->first, cells.begin()->second);
  EXPECT_TRUE(grown == Vec2Int(3, 4) || grown == Vec2Int(4, 3));
  engine::Handle<Smog> piece = SmogAt(grown);
  // Placed like the builder's pieces: the cell's sorting order, at the cell's place on the board.
  EXPECT_EQ(piece->dynamicObstacle->spriteRenderer->sortingOrder(), grown.x + 5 * grown.y);
  EXPECT_EQ(piece->dynamicObstacle->Direction, BoardDirection::Top);
  const engine::Vec3 at = piece->transform().position();
  EXPECT_NEAR(at.x, cell().x * static_cast<float>(grown.x), 1e-4f);
  EXPECT_NEAR(at.y, -cell().y * static_cast<float>(grown.y), 1e-4f);
  EXPECT_EQ(Controller().smogsInTheGame.size(), 2u);
  eng.Step(kFrame);
  EXPECT_EQ(Controller().smogsInTheGame.size(), 3u);

  // A piece made in a check joins the list only on its first frame.
  TakeOverChecks();
  Controller().CheckForEmptySpace();
  EXPECT_EQ(Pieces(), 4u);
  EXPECT_EQ(Controller().smogsInTheGame.size(), 3u);
  eng.Step(kFrame);
  EXPECT_EQ(Controller().smogsInTheGame.size(), 4u);
  EXPECT_EQ(Played("SMOG-ON"), 2);
}

TEST_F(SmogTest, DestroyedSmogStopsTheNextCheckOnlyHoweverManyPiecesWent) {
  Start(Board(7, 7, {Placed(Kind::Smog, 3, 3)}));
  TakeOverChecks();
  ASSERT_EQ(Pieces(), 2u);
  struct Case {
    int destroyed;
    bool growsAtFirstCheck;
  };
  const Case cases[] = {{0, true}, {1, false}, {2, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destroyed);
    for (int i = 0; i < c.destroyed; ++i) {
      // The newest piece goes (the one the previous step grew).
      engine::Handle<Smog> newest = Controller().smogsInTheGame.back();
      eng.Destroy(&newest->gameObject());
      eng.Step(kFrame);
    }
    EXPECT_EQ(Controller().destroyedSmogs, c.destroyed);
    size_t before = Pieces();
    Check();
    EXPECT_EQ(Pieces(), before + (c.growsAtFirstCheck ? 1u : 0u));
    EXPECT_EQ(Controller().destroyedSmogs, 0);
    before = Pieces();
    Check();  // the turn after always grows again
    EXPECT_EQ(Pieces(), before + 1u);
  }
}

TEST_F(SmogTest, EdgesAndHolesCloseADirectionForGood) {
  auto record = Board(3, 2, {Placed(Kind::Smog, 0, 0), Placed(Kind::RedCar, 0, 1, 0, kUp)});
  record->removeGrids.push_back({{1, 0}});
  Start(record);
  TakeOverChecks();
  engine::Handle<Smog> corner = SmogAt({0, 0});
  ASSERT_TRUE(corner.IsValid());
  EXPECT_EQ(corner->activeDirections, std::vector<Vec2Int>{Vec2Int(0, 1)});
  EXPECT_EQ(Pieces(), 1u);  // its only way out holds a car

  // The hole gets a tile later: the piece still never grows there.
  engine::Handle<Tiles> tile;
  ASSERT_TRUE(GridFunctions::TryGetTile(level().board, {2, 0}, tile));
  level().board.gridData[1][0]->baseTile = tile;
  for (int turn = 0; turn < 3; ++turn) Check();
  EXPECT_EQ(Pieces(), 1u);
  EXPECT_EQ(corner->activeDirections, std::vector<Vec2Int>{Vec2Int(0, 1)});
}

TEST_F(SmogTest, ACellWithACarAnObstacleOrBothLinesMovableIsPassedOver) {
  // One piece in the middle; three sides hold cars facing it, the right side is the cell tried.
  Start(Board(3, 3, {Placed(Kind::Smog, 1, 1), Placed(Kind::RedCar, 1, 0, 0, kDown), Placed(Kind::RedCar, 0, 1, 0, kRight),
                     Placed(Kind::RedCar, 1, 2, 0, kUp), Placed(Kind::BlueCar, 2, 1, 0, kLeft)}));
  TakeOverChecks();
  ASSERT_EQ(Pieces(), 1u);
  GridData& tried = *level().board.gridData[2][1];
  const engine::Handle<CarController> car = tried.car;
  tried.car.Reset();
  engine::Object& cone = eng.CreateObject("cone");
  const engine::Handle<DynamicObstacle> obstacle = engine::MakeHandle(&cone.AddComponent<DynamicObstacle>());

  struct Case {
    const char* what;
    bool withCar, withObstacle;
    uint32_t movableXs, movableYs;
    bool grows;
  };
  const uint32_t column2 = GridFunctions::LineBit(2), row1 = GridFunctions::LineBit(1);
  const Case cases[] = {
      {"a car", true, false, 0, 0, false},
      {"an obstacle", false, true, 0, 0, false},
      {"its column and row marked movable", false, false, column2, row1, false},
      {"only its column marked", false, false, column2, 0, true},
      {"only its row marked", false, false, 0, row1, true},
      {"free", false, false, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tried.car = c.withCar ? car : engine::Handle<CarController>{};
    tried.obstacle = c.withObstacle ? ObstacleHandle(obstacle) : ObstacleHandle{};
    level().board.movableXs = c.movableXs;
    level().board.movableYs = c.movableYs;
    Check();
    EXPECT_EQ(Pieces(), c.grows ? 2u : 1u);
    if (engine::Handle<Smog> grown = SmogAt({2, 1}); grown.IsValid()) {
      eng.Destroy(&grown->gameObject());
      eng.Step(kFrame);
      Check();  // the destroyed piece stops one check
    }
    EXPECT_EQ(Controller().destroyedSmogs, 0);
  }
}

TEST_F(SmogTest, OneControllerPerLevelAndNoPiecesMeansNothingGrows) {
  Start(Board(3, 3, {Placed(Kind::Smog, 0, 0), Placed(Kind::RedCar, 1, 0, 0, kLeft),
                     Placed(Kind::RedCar, 0, 1, 0, kUp)}));
  TakeOverChecks();
  SmogController* first = SmogController::Instance();
  engine::Object& second = eng.Instantiate([](engine::Object& o) { o.AddComponent<SmogController>(); });
  const engine::ObjectHandle secondHandle = second.handle();
  eng.Step(kFrame);
  EXPECT_FALSE(secondHandle.IsValid());
  EXPECT_EQ(SmogController::Instance(), first);

  eng.Destroy(&SmogAt({0, 0})->gameObject());
  eng.Step(kFrame);
  for (int turn = 0; turn < 3; ++turn) Check();
  EXPECT_EQ(Pieces(), 0u);
  EXPECT_TRUE(first->smogsInTheGame.empty());
}

}  // namespace
