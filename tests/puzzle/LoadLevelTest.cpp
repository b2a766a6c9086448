// The level builder: the board of a record in one frame, tiles and their draw orders, holes and
// shadows, the camera, placed pieces in their cells, the maximum score, the car lists, boss
// variants and the settings handed to the level state.

#include "puzzle/LevelFixture.h"

#include "online/AnalyticsEventManager.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/cells/BaseFunctionalGrid.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/obstacles/SmogController.h"
#include "puzzle/tiles/StartPoint.h"
#include "puzzle/tiles/Tiles.h"

#include "engine/scene/Assets.h"
#include "engine/rendering/Camera.h"

#include <map>
#include <set>

namespace {

using engine::Vec2Int;
using Kind = GridGameObjects::KindOfGameObject;
using Objective = Ulvren::LevelData::Objective;
using Ulvren::ShadowDirection;

// Adds two lookups to the level fixture. One reads the recorded bus events and the other asks the
// built board, so a test can check what the builder announced against what it left in the cells.
class LoadLevelTest : public LevelFixture {
 protected:
  // The cell of the tile made under an object id.
  std::map<int, Vec2Int> TileCells() const {
    // Shadow events name a tile by object id alone, so this map turns such an id back into a cell.
    // An id raised twice would keep its later cell.
    std::map<int, Vec2Int> cells;
    for (const auto& r : busLog.Of("tile")) cells[r.id] = r.cell;
    return cells;
  }
  // Only the boolean result counts here; the handle exists because the lookup needs somewhere to
  // put the tile.
  bool HasTile(Vec2Int at) {
    engine::Handle<Tiles> tile;
    return GridFunctions::TryGetTile(level().board, at, tile);
  }
};

// Runs a shipped record from start to finish, so the numbers below come from that record's data:
// changing level 0 means changing them too.
TEST_F(LoadLevelTest, TheFirstLevelBuildsItsBoardInOneFrameAndHandsOverToTheEffectsWait) {
  Play(ShippedLevel(0));
  ASSERT_TRUE(builder().built());

  BoardState& board = level().board;
  EXPECT_EQ(board.numberOfColumns(), 5);
  EXPECT_EQ(board.numberOfRows(), 6);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 6; ++y) {
      // Row 0 is the top row, so the two holes are the upper corners and 5 × 6 − 2 = 28 tiles
      // remain.
      const bool hole = (x == 0 || x == 4) && y == 0;
      EXPECT_EQ(HasTile({x, y}), !hole) << x << "," << y;
    }
  engine::Handle<StartPoint> start;
  // Row 5 is the last of six rows. The start points there face Top, into the board, while their
  // tag names the edge they stand on.
  for (int x : {1, 2, 3}) {
    ASSERT_TRUE(GridFunctions::TryGetStartPoint(board, {x, 5}, start)) << x;
    EXPECT_EQ(start->Direction, BoardDirection::Top);
    EXPECT_EQ(start->gameObject().tag(), "BottomStartPoint");
  }
  engine::Handle<CarController> car;
  // These four are the cars counted at 30 points apiece in the maximum score below. The ambulance
  // at (2, 1) answers the same TryGetCar lookup, but its isObjective flag marks it as a target,
  // worth 250 instead.
  for (Vec2Int at : {Vec2Int(2, 2), Vec2Int(3, 1), Vec2Int(2, 3), Vec2Int(2, 4)})
    EXPECT_TRUE(GridFunctions::TryGetCar(board, at, car)) << at.x << "," << at.y;
  ASSERT_TRUE(GridFunctions::TryGetCar(board, {2, 3}, car));
  EXPECT_EQ(car->currentDirection, BoardDirection::Right);
  EXPECT_EQ(car->Color.colorEnum, Ulvren::CarColor::Blue);
  ASSERT_TRUE(GridFunctions::TryGetCar(board, {2, 1}, car));  // the ambulance
  EXPECT_TRUE(car->isObjective);

  // The builder's switch ran the load state's exit and entry; the first frame's update moved on.
  EXPECT_EQ(level().currentState, &level().vfxState);
  EXPECT_TRUE(Holds("StartAnimations"));
  // The whole call list is compared, so an extra, missing or reordered screen call fails here.
  // SetScore already carries 820, which means the maximum score has to be worked out before that
  // call is made.
  EXPECT_EQ(screen->calls, (std::vector<std::string>{
                               "DisplaySpecialCars", "SetSpecialCarSettingsAtStart 0", "HideUIElement 242 true 0",
                               "SetGarage 6 0", "SetlevelObjective 1 0 1 0 0", "SetGameBackground Background_Zone1_A",
                               "SetNextCarMoveNumber 15", "SetScore 820 0", "SetNextCarMove 0", "SetGarageValue 0",
                               "SetlevelObjective 1 0 1 0 0"}));
  // 4 cars, 15 moves and one ambulance to take out: (4 × 30 + 15 × 30 + 1 × 250) × 1.
  EXPECT_EQ(level().maxScore, 820);
  EXPECT_TRUE(level().isTutorial);
  EXPECT_EQ(level().totalNumberOftoturialMoves, 3);
}

// A full 7 × 9 board raises 63 tile events. The event index is x × 9 + y: index 9 is the top of
// the second column, (1, 0), and 6 × 9 + 8 = 62 is the last cell. The draw order runs the other
// way, from 62 on the first tile down to 0 on the last.
TEST_F(LoadLevelTest, TilesAreLaidColumnByColumnInTwoLooksWithTheirDrawOrders) {
  Play(MakeLevel(7, 9));
  const auto tiles = busLog.Of("tile");
  ASSERT_EQ(tiles.size(), 63u);
  EXPECT_EQ(tiles[0].cell, Vec2Int(0, 0));
  EXPECT_EQ(tiles[0].number, 62);
  EXPECT_EQ(tiles[1].cell, Vec2Int(0, 1));
  EXPECT_EQ(tiles[9].cell, Vec2Int(1, 0));
  EXPECT_EQ(tiles[62].cell, Vec2Int(6, 8));
  EXPECT_EQ(tiles[62].number, 0);

  // The two looks alternate like a chessboard: (0, 0) is light, and its neighbours to the right
  // and below are both dark.
  engine::Handle<Tiles> tile;
  ASSERT_TRUE(GridFunctions::TryGetTile(level().board, {0, 0}, tile));
  EXPECT_EQ(tile->name(), PuzzleTemplates::kLightGrid);
  EXPECT_EQ(tile->tileSpriteRenderer->sortingOrder(), 62);
  ASSERT_TRUE(GridFunctions::TryGetTile(level().board, {1, 0}, tile));
  EXPECT_EQ(tile->name(), PuzzleTemplates::kDarkGrid);
  ASSERT_TRUE(GridFunctions::TryGetTile(level().board, {0, 1}, tile));
  EXPECT_EQ(tile->name(), PuzzleTemplates::kDarkGrid);
  ASSERT_TRUE(GridFunctions::TryGetTile(level().board, {2, 3}, tile));
  // Rows grow downwards while world y grows upwards, hence the minus sign: column 2, row 3 sits
  // two cell widths right of the origin and three cell heights below it.
  EXPECT_EQ(tile->transform().position(), engine::Vec3(cell().x * 2, -cell().y * 3, 0));
  EXPECT_EQ(tile->positionInArray, Vec2Int(2, 3));
}

// One arrangement of holes with the shadow events it must cause. The list in sent covers just the
// events that come from holes; those for the board's edges follow them and are checked by count.
struct ShadowCase {
  const char* name;
  std::vector<Vec2Int> holes;
  // What the holes send, in order: (tile, flags).
  std::vector<std::pair<Vec2Int, ShadowDirection>> sent;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const ShadowCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface is mixed in rather than deriving from TestWithParam, because the fixture
// already brings in testing::Test and a second copy of that base would be ambiguous.
class HoleShadows : public LoadLevelTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(HoleShadows, NeighboursOfAHoleAreToldWhichSidesFaceIt) {
  const ShadowCase& c = GetParam();
  auto record = MakeLevel(7, 9);
  // Holes are handled in the order they are listed here, and the expected events depend on that
  // order.
  for (Vec2Int hole : c.holes) record->removeGrids.push_back({hole});
  Play(record);

  const auto cells = TileCells();
  const auto shadows = busLog.Of("shadow");
  // Must stay an ASSERT: the loop below indexes shadows by the length of sent and would run past
  // the end if too few events came.
  ASSERT_GE(shadows.size(), c.sent.size());
  for (size_t i = 0; i < c.sent.size(); ++i) {
    // The at() call throws for an id that no tile event announced, so a shadow sent to an unknown
    // object also fails the test.
    EXPECT_EQ(cells.at(shadows[i].id), c.sent[i].first) << "raise " << i;
    EXPECT_EQ(shadows[i].number, static_cast<int>(c.sent[i].second)) << "raise " << i;
  }
  for (Vec2Int hole : c.holes) EXPECT_FALSE(HasTile(hole));
  // Then the board's edges: bottom row, left column, right column, top row and the two lower
  // corners, each only where a tile is.
  size_t edges = 0;
  // Each bool adds 0 or 1. Corner tiles are counted more than once on purpose: (0, 8) gets a
  // bottom event, a left event and a corner event. A board whose border is whole gives 14 + 18 + 2
  // = 34, so the hole in the middle expects 4 + 34 = 38 events, and the one on the left edge 3 +
  // 33 = 36.
  for (int x = 0; x < 7; ++x) edges += HasTile({x, 8}) + HasTile({x, 0});
  for (int y = 0; y < 9; ++y) edges += HasTile({0, y}) + HasTile({6, y});
  edges += HasTile({0, 8}) + HasTile({6, 8});
  EXPECT_EQ(shadows.size(), c.sent.size() + edges);
}

// A hole tells its neighbours in the order above, right, left, below, and skips those that are not
// there. The flag names the receiver's own side that faces the hole, so the tile above gets
// Bottom. A lower-corner flag joins in when both sides next to that corner are open: with holes
// (3, 4) and (4, 3), tile (3, 3) lacks its lower and right neighbours and gets BottomRight from
// both holes. A hole listed twice sends its events twice, which the tiles have to tolerate.
INSTANTIATE_TEST_SUITE_P(
    LoadLevelTest, HoleShadows,
    ::testing::Values(
        ShadowCase{"InTheMiddle",
                   {{3, 4}},
                   {{{3, 3}, ShadowDirection::Bottom},
                    {{4, 4}, ShadowDirection::Left},
                    {{2, 4}, ShadowDirection::Right},
                    {{3, 5}, ShadowDirection::Top}}},
        ShadowCase{"OnTheLeftEdge",
                   {{0, 4}},
                   {{{0, 3}, ShadowDirection::Bottom | ShadowDirection::BottomLeft},
                    {{1, 4}, ShadowDirection::Left},
                    {{0, 5}, ShadowDirection::Top}}},
        ShadowCase{"TwoDiagonalHoles",
                   {{3, 4}, {4, 3}},
                   {{{3, 3}, ShadowDirection::Bottom | ShadowDirection::BottomRight},
                    {{4, 4}, ShadowDirection::Left},
                    {{2, 4}, ShadowDirection::Right},
                    {{3, 5}, ShadowDirection::Top},
                    {{4, 2}, ShadowDirection::Bottom},
                    {{5, 3}, ShadowDirection::Left},
                    {{3, 3}, ShadowDirection::Right | ShadowDirection::BottomRight},
                    {{4, 4}, ShadowDirection::Top}}},
        // Off the board counts as no tile.
        ShadowCase{"OnTheRightEdgeBesideAnother",
                   {{6, 4}, {5, 5}},
                   {{{6, 3}, ShadowDirection::Bottom | ShadowDirection::BottomRight},
                    {{5, 4}, ShadowDirection::Right | ShadowDirection::BottomRight},
                    {{6, 5}, ShadowDirection::Top},
                    {{5, 4}, ShadowDirection::Bottom | ShadowDirection::BottomRight},
                    {{6, 5}, ShadowDirection::Left},
                    {{4, 5}, ShadowDirection::Right},
                    {{5, 6}, ShadowDirection::Top}}},
        ShadowCase{"TheSameHoleTwice", {{3, 4}, {3, 4}},
                   {{{3, 3}, ShadowDirection::Bottom},
                    {{4, 4}, ShadowDirection::Left},
                    {{2, 4}, ShadowDirection::Right},
                    {{3, 5}, ShadowDirection::Top},
                    {{3, 3}, ShadowDirection::Bottom},
                    {{4, 4}, ShadowDirection::Left},
                    {{2, 4}, ShadowDirection::Right},
                    {{3, 5}, ShadowDirection::Top}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the receiving end of the shadow events: the board's edges and a hole have already sent
// theirs during the build, then further events are raised by hand to see that repeats add nothing.
TEST_F(LoadLevelTest, ATileMakesEachShadowOnceWithTheMasksOfItsOpenSides) {
  auto record = MakeLevel(4, 4);
  record->removeGrids.push_back({{1, 2}});
  Play(record);

  engine::Handle<Tiles> corner;
  ASSERT_TRUE(GridFunctions::TryGetTile(level().board, {0, 3}, corner));  // bottom-left: Bottom, Left, BottomLeft
  EXPECT_TRUE(corner->bottomShadow.IsValid());
  EXPECT_TRUE(corner->leftShadow.IsValid());
  EXPECT_TRUE(corner->bottomLeftShadow.IsValid());
  // The neighbour at (1, 3) is a tile, so the corner's right side is closed and no shadow may
  // appear there.
  EXPECT_FALSE(corner->rightShadow.IsValid());
  EXPECT_TRUE(corner->bottomMask.IsValid());  // the front edge's mask
  EXPECT_TRUE(corner->leftMask.IsValid());
  // Shadows hang under their tile at the tile's own position. That is why the child count can be
  // used further down to detect newly made ones.
  EXPECT_EQ(corner->bottomShadow->transform().parent(), &corner->transform());
  EXPECT_EQ(corner->leftShadow->transform().position(), corner->transform().position());

  engine::Handle<Tiles> above;
  ASSERT_TRUE(GridFunctions::TryGetTile(level().board, {1, 1}, above));  // faces the hole below
  EXPECT_TRUE(above->bottomShadow.IsValid());
  // Counted after the build, so the bottom shadow caused by the hole is already included. The next
  // event asks for Bottom and Left together, and only Left is new.
  const size_t children = above->gameObject().children().size();
  EventBroker::CallOnInstantiateTileShadows(above->gameObject().GetInstanceID(),
                                            ShadowDirection::Bottom | ShadowDirection::Left);
  EXPECT_EQ(above->gameObject().children().size(), children + 1);  // only the new left shadow
  // Repeating the same flags must not create second copies, and None must create nothing, so the
  // count stays where the first raise left it.
  EventBroker::CallOnInstantiateTileShadows(above->gameObject().GetInstanceID(),
                                            ShadowDirection::Bottom | ShadowDirection::Left);
  EventBroker::CallOnInstantiateTileShadows(above->gameObject().GetInstanceID(), ShadowDirection::None);
  EXPECT_EQ(above->gameObject().children().size(), children + 1);
}

TEST_F(LoadLevelTest, TheCameraFitsTheBoardAndCentresOnItsTilesAfterTheSlide) {
  auto record = MakeLevel(7, 9);
  // The centre comes from the extent of the remaining tiles. Column 6 and row 8 still hold tiles,
  // so the middle stays at column (0 + 6) / 2 = 3 and row (0 + 8) / 2 = 4, as on the full board.
  record->removeGrids.push_back({{6, 8}});  // the corner goes; its column and row keep tiles
  Play(record);
  engine::Camera& camera = *parts.camera->GetComponent<engine::Camera>();
  EXPECT_FLOAT_EQ(camera.orthographicSize(), 9.0f);
  const engine::Vec3 centre(cell().x * 3, -cell().y * 4, -10);
  // The intro starts with the board 10 units off to the side.
  EXPECT_NEAR(camera.transform().position().x, centre.x + 10, 1e-4);
  // By 1.2 seconds the slide has ended. Reading the position earlier would catch the camera
  // somewhere between the offset of 10 and the centre.
  eng.StepSeconds(1.2);
  EXPECT_NEAR(camera.transform().position().x, centre.x, 1e-4);
  EXPECT_NEAR(camera.transform().position().y, centre.y, 1e-4);
  EXPECT_NEAR(camera.transform().position().z, centre.z, 1e-4);
}

// A board too wide for the rule above is fitted to the screen's width, on 9:16 and on a taller
// phone: the whole board, both edge columns (where start points sit) included, is in view after
// the intro's slide; a board the rule already shows keeps it.
struct ScreenFit {
  // The board is measured in cells and the screen in pixels.
  int columns, rows, width, height;
  float size;  // the rule's size where it stays; 0 when fitted to the width
};

class CameraFit : public LoadLevelTest, public ::testing::WithParamInterface<ScreenFit> {
 protected:
  // The device is set through static calls, so it would outlive this test and change the camera in
  // those that run after it. The base class cleans up last.
  void TearDown() override {
    engine::Screen::Reset();
    LoadLevelTest::TearDown();
  }
};

TEST_P(CameraFit, TheWholeBoardIsInViewAndNoSmallerThanItNeeds) {
  const ScreenFit c = GetParam();
  // Has to come before Play, since the camera is fitted to the screen while the level is being
  // built.
  engine::Screen::SetDevice(c.width, c.height, 420);
  Play(MakeLevel(c.columns, c.rows));
  eng.StepSeconds(1.2);
  engine::Camera& camera = *level().mainCamera;
  // Cases fitted to the width carry 0 and skip the exact size; for them the bounds below decide
  // alone.
  if (c.size > 0) {
    EXPECT_FLOAT_EQ(camera.orthographicSize(), c.size);
  }
  // ScreenOf gives the middle of a tile, so half a cell is added on every side to reach the
  // board's outer edge. Subtracting two projected points yields that half cell in pixels, whatever
  // the camera's position.
  const float halfCell = camera.WorldToScreenPoint({cell().x / 2, 0, 0}).x - camera.WorldToScreenPoint({0, 0, 0}).x;
  const float left = ScreenOf({0, 0}).x - halfCell, right = ScreenOf({c.columns - 1, 0}).x + halfCell;
  const float top = ScreenOf({0, 0}).y + halfCell, bottom = ScreenOf({0, c.rows - 1}).y - halfCell;
  // Screen y grows upwards, so the top is held against the height and the bottom against 0. Half a
  // pixel of slack absorbs float rounding.
  EXPECT_GE(left, -0.5f);
  EXPECT_LE(right, static_cast<float>(c.width) + 0.5f);
  EXPECT_LE(top, static_cast<float>(c.height) + 0.5f);
  EXPECT_GE(bottom, -0.5f);
  // The bounds above would also pass with a tiny board. This one demands that it fill more than 85
  // % of the width, which is 918 of 1080 pixels.
  EXPECT_GT(right - left, 0.85f * static_cast<float>(c.width)) << "the board is shrunk more than it needs";
}

// The 7 × 9 board appears twice on purpose: it keeps size 9 at 1080 × 1920, but at 1080 × 2400 the
// same board has to be fitted to the width.
INSTANTIATE_TEST_SUITE_P(Boards, CameraFit,
                         ::testing::Values(ScreenFit{7, 9, 1080, 1920, 9.0f}, ScreenFit{5, 8, 1080, 2400, 8.0f},
                                           ScreenFit{8, 8, 1080, 1920, 0}, ScreenFit{15, 10, 1080, 1920, 0},
                                           ScreenFit{19, 12, 1080, 1920, 0}, ScreenFit{19, 12, 1080, 2400, 0},
                                           ScreenFit{7, 9, 1080, 2400, 0}),
                         [](const ::testing::TestParamInfo<ScreenFit>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and wants them unique, hence Board7x9On1080x1920 with all four
                           // numbers.
                           return fmt::format("Board{}x{}On{}x{}", info.param.columns, info.param.rows, info.param.width,
                                              info.param.height);
                         });

// The sum runs 360 + 100 + 20 × 30 + 8 × 50 = 1460, and 1460 × 1.5 = 2190.
TEST_F(LoadLevelTest, MaximumScoreOfTheWorkedExample) {
  // 12 cars (360), two middle cones (100), 20 moves, eight snow objectives (50 each), × 1.5.
  auto record = MakeLevel(6, 6);
  record->carLimit = 20;
  record->levelObjective = Objective::Ice;
  record->numberOfObjectives = 8;
  // The index is spread over i % 6 and i / 6, which fills rows 0 and 1 and keeps clear of the
  // cones in row 3 and the objectives in row 4.
  for (int i = 0; i < 12; ++i) record->gridGameObjects.push_back(Placed(Kind::BlueCar, i % 6, i / 6));
  record->gridGameObjects.push_back(Placed(Kind::Cone2, 0, 3));
  record->gridGameObjects.push_back(Placed(Kind::Cone2, 1, 3));
  // Six models are placed although the record asks for eight. The score uses the record's number:
  // 8 × 50 = 400, not 6 × 50.
  for (int x = 0; x < 6; ++x) record->gridGameObjects.push_back(Placed(Kind::Objective, x, 4));
  // Set before Play because the coefficient is applied during the build.
  scenes->gameData.maxScoreCoefficient = 1.5f;
  Play(record);
  // The builder's own total holds just the placed pieces, 360 + 100. Moves, objectives and the
  // coefficient enter afterwards, in the level's value.
  EXPECT_FLOAT_EQ(builder().maxScore, 460.0f);
  EXPECT_EQ(builder().objectiveScore, 50);
  EXPECT_EQ(level().maxScore, 2190);
  EXPECT_EQ(screen->maxScore, 2190);
}

TEST_F(LoadLevelTest, TheObjectiveModelPlacedLastGivesTheObjectiveScore) {
  auto record = MakeLevel(4, 4);
  record->levelObjective = Objective::Ice;
  record->numberOfObjectives = 2;
  record->secondObjective = Objective::Ambulance;
  record->numberOfSecondObjectives = 1;
  // With no moves and no cars on the board, the objective part is all that remains of the maximum
  // score.
  record->carLimit = 0;
  // The order of this list is the point of the test: the ambulance comes first and the ice model
  // second, so the ice value of 50 replaces the 250. Swapping the two entries would change the
  // result.
  record->gridGameObjects = {Placed(Kind::SecondObjective, 0, 0), Placed(Kind::Objective, 1, 1)};
  Play(record);
  EXPECT_EQ(builder().objectiveScore, 50);
  EXPECT_EQ(level().maxScore, 100);  // 2 × 50: the ambulance's 250 does not count
}

// Separates the two kinds of list: the queue repeats a colour as often as the record does, while
// the list of colours keeps the first appearance and drops the second red car.
TEST_F(LoadLevelTest, TheQueueKeepsTheRecordOrderAndTheListsHoldEachColourOnce) {
  auto record = MakeLevel(4, 4);
  record->carsList = {NormalCarType::RedCar, NormalCarType::BlueCar, NormalCarType::RedCar, NormalCarType::GreenCar};
  record->reward = {PowerUpType::ClownCar, PowerUpType::RainbowCar, PowerUpType::TowTruck};
  Play(record);
  using namespace PuzzleTemplates;
  EXPECT_EQ(level().tempCarList, (std::vector<std::string>{kRedCar, kBlueCar, kRedCar, kGreenCar}));
  EXPECT_EQ(level().carsList, (std::vector<std::string>{kRedCar, kBlueCar, kGreenCar}));
  EXPECT_EQ(level().availableCarsList, level().carsList);
  EXPECT_EQ(level().rewardList, (std::vector<std::string>{kClownCar, kRainbowCar, kTowTruck}));
  // Both lists start with a single entry instead of being empty, and the horizontal one's entry is
  // itself an empty list.
  ASSERT_EQ(level().horizontalList.size(), 1u);
  EXPECT_TRUE(level().horizontalList[0].empty());
  ASSERT_EQ(level().verticalList.size(), 1u);
}

TEST_F(LoadLevelTest, AQueueShuffledAtStartIsARearrangementOfTheRecord) {
  auto record = MakeLevel(4, 4);
  record->carsList = {NormalCarType::RedCar,    NormalCarType::BlueCar, NormalCarType::RedCar, NormalCarType::GreenCar,
                      NormalCarType::YellowCar, NormalCarType::GreyCar, NormalCarType::OrangeCar};
  record->shuffleAtStart = true;
  engine::Random shuffler(11);
  // Prepare is used instead of Play so that the seeded source can be put in place before the frame
  // that builds the level and shuffles the queue.
  Prepare(record);
  level().SetRandom(&shuffler);
  engine::ScopedLogCapture log;
  eng.Step(kFrame);
  EXPECT_TRUE(log->Contains("YO-----------"));
  // A multiset ignores order but keeps counts, so losing one of the two red cars or doubling
  // another colour would show.
  std::multiset<std::string> queue(level().tempCarList.begin(), level().tempCarList.end());
  using namespace PuzzleTemplates;
  EXPECT_EQ(queue, (std::multiset<std::string>{kRedCar, kBlueCar, kRedCar, kGreenCar, kYellowCar, kGreyCar, kOrangeCar}));
  // A shuffle may by chance return the original order, so this check leans on the fixed seed.
  // Another seed, or a change in how numbers are drawn, could call for a new one.
  EXPECT_NE(level().tempCarList, (std::vector<std::string>{kRedCar, kBlueCar, kRedCar, kGreenCar, kYellowCar,
                                                            kGreyCar, kOrangeCar}));
  // The colours still stand in the record's order, so they must be gathered from the record and
  // not from the shuffled queue.
  EXPECT_EQ(level().carsList, (std::vector<std::string>{kRedCar, kBlueCar, kGreenCar, kYellowCar, kGreyCar, kOrangeCar}));
}

// What a build of the boss level left on the board.
struct BossBuild {
  // Starts at −1, outside the variants 0 and 1, so a build that never picked one cannot pass for a
  // real result.
  int variant = -1;
  std::vector<std::string> queue;
  std::vector<std::pair<int, int>> holes;
  std::vector<std::pair<int, int>> pieces;  // cells with a car or a flat object
};

// One build of the boss level in an engine of its own.
struct BossRun : LevelFixture {
  // GoogleTest declares TestBody pure virtual. This empty body lets the struct be created as an
  // ordinary object, outside the test macros.
  void TestBody() override {}
  // Nobody calls SetUp and TearDown for an object made by hand, so Run does both itself. The
  // result holds plain numbers and strings, no handles, and stays valid after the engine is torn
  // down.
  BossBuild Run(uint64_t seed) {
    SetUp();
    BossBuild result;
    // Two sources keep the choices apart: the seed steers only the variant, while the shuffle uses
    // seed 1 in every run. Otherwise the queues of two variants could differ for a reason
    // unrelated to the variant. Both are handed over by pointer and live until after TearDown.
    engine::Random variants(seed);
    engine::Random shuffles(1);
    Prepare(ShippedLevel(14), 14);
    builder().SetRandom(&variants);
    level().SetRandom(&shuffles);
    {
      // The capture must be open during the step that builds the level, since the variant is
      // logged there. The block closes it before the board is examined.
      engine::ScopedLogCapture log;
      eng.Step(kFrame);
      result.variant = builder().randomDifficultyNum;
      EXPECT_TRUE(
          log->Contains(fmt::format("<color=red>LEVEL VARIATION NUMBER----------------{}</color>", result.variant)));
    }
    const BoardState& board = level().board;
    EXPECT_EQ(board.numberOfColumns(), 7);
    EXPECT_EQ(board.numberOfRows(), 8);
    // Cells are visited column by column, so both lists come out sorted by x and then y and can be
    // compared directly.
    for (int x = 0; x < 7; ++x)
      for (int y = 0; y < 8; ++y) {
        engine::Handle<Tiles> tile;
        engine::Handle<CarController> car;
        engine::Handle<BaseFlatObject> flat;
        if (!GridFunctions::TryGetTile(board, {x, y}, tile)) result.holes.push_back({x, y});
        if (GridFunctions::TryGetCar(board, {x, y}, car) || GridFunctions::TryGetFlatObject(board, {x, y}, flat))
          result.pieces.push_back({x, y});
      }
    result.queue = level().tempCarList;
    TearDown();
    return result;
  }
};

// A plain TEST, because one fixture holds one engine and these checks need many separate builds.
TEST(LoadLevelBoss, ABossLevelBuildsOneVariantPickedFromTheSeededSource) {
  auto build = [](uint64_t seed) { return BossRun().Run(seed); };

  // The variant is the first draw of the builder's source.
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    // A second source with the same seed gives the same numbers. Its first draw matches the
    // builder's choice as long as the builder draws nothing beforehand and uses the same range.
    engine::Random twin(seed);
    EXPECT_EQ(build(seed).variant, twin.Range(0, 2)) << seed;
  }
  // Seeds that pick each variant: the same board, holes and queue, other pieces.
  std::map<int, BossBuild> byVariant;
  // Tries seeds until both variants have turned up, with a limit so that a source stuck on one
  // value ends in the assertion below and not in an endless loop. The emplace call keeps the first
  // build found for a variant.
  for (uint64_t seed = 1; seed < 40 && byVariant.size() < 2; ++seed) {
    BossBuild b = build(seed);
    byVariant.emplace(b.variant, b);
  }
  ASSERT_EQ(byVariant.size(), 2u);
  EXPECT_EQ(byVariant[0].holes, (std::vector<std::pair<int, int>>{{0, 0}, {3, 4}, {6, 0}}));
  EXPECT_EQ(byVariant[0].holes, byVariant[1].holes);
  EXPECT_EQ(byVariant[0].queue, byVariant[1].queue);
  EXPECT_NE(byVariant[0].pieces, byVariant[1].pieces);
  // Two builds from one seed must agree, which catches state leaking from one run into the next.
  EXPECT_EQ(build(3).pieces, build(3).pieces);
}

// Puts one piece of each sort on a single board and looks each up through its own typed lookup, so
// a piece stored in the wrong slot is not found.
TEST_F(LoadLevelTest, EachPieceTakesItsSlotAndPiecesOnHolesAreNotMade) {
  auto record = MakeLevel(6, 6);
  record->removeGrids.push_back({{5, 5}});
  GridGameObjects cone = Placed(Kind::Cone3, 0, 0);
  cone.color = Ulvren::CarColor::Blue;
  // Its barrier runs down over (1, 1) to (1, 3), clear of the other pieces.
  GridGameObjects gate = Placed(Kind::Gate, 1, 0, 0, BoardDirection::Down);
  gate.size = 3;
  GridGameObjects lockedCar = Placed(Kind::YellowCar, 4, 4, 0, BoardDirection::Top);
  lockedCar.carState = CarStateFlags::Locked;
  lockedCar.numberOfLocks = 2;
  record->gridGameObjects = {cone,
                             gate,
                             Placed(Kind::Arrow, 2, 0),
                             Placed(Kind::SheepRoad, 3, 0),
                             Placed(Kind::Garden, 4, 0),
                             Placed(Kind::StartPoint, 0, 5, 0, BoardDirection::Top),
                             lockedCar,
                             Placed(Kind::RedCar, 5, 5),  // on the hole
                             Placed(Kind::none, 1, 1),
                             Placed(Kind::CrashedPurpleCar, 2, 2)};
  Play(record);
  const BoardState& board = level().board;
  ObstacleHandle obstacle;
  ASSERT_TRUE(GridFunctions::TryGetObstacle(board, {0, 0}, obstacle));
  // The kind supplies the 3 and the record's colour the rest, and together they select the cone's
  // template.
  EXPECT_EQ(obstacle.As<DynamicObstacle>()->name(), PuzzleTemplates::ConeOf(3, static_cast<int>(Ulvren::CarColor::Blue)));
  ASSERT_TRUE(GridFunctions::TryGetObstacle(board, {1, 0}, obstacle));
  EXPECT_EQ(obstacle.As<DynamicObstacle>()->Direction, BoardDirection::Down);
  engine::Handle<BaseFunctionalGrid> arrow;
  EXPECT_TRUE(GridFunctions::TryGetFunctionalGrid(board, {2, 0}, arrow));
  engine::Handle<BaseFlatObject> road;
  EXPECT_TRUE(GridFunctions::TryGetFlatObject(board, {3, 0}, road));
  EXPECT_TRUE(GridFunctions::TryGetObstacle(board, {4, 0}, obstacle));
  engine::Handle<StartPoint> start;
  EXPECT_TRUE(GridFunctions::TryGetStartPoint(board, {0, 5}, start));
  engine::Handle<CarController> car;
  ASSERT_TRUE(GridFunctions::TryGetCar(board, {4, 4}, car));
  EXPECT_EQ(car->carState, CarStateFlags::Locked);
  EXPECT_EQ(car->numberOfLocks, 2);
  // For cell (4, 4) on this six-wide board the order comes to 28.
  EXPECT_EQ(car->carSpriteRenderer->sortingOrder(), 4 + 6 * 4);
  // A crashed car is made but never takes a slot of the board.
  EXPECT_FALSE(GridFunctions::TryGetObstacle(board, {2, 2}, obstacle));
  // The purple crashed car is made from the grey crashed template, so that is the name to count.
  EXPECT_EQ(eng.assets().liveInstanceCount(PuzzleTemplates::kGreyCrashedCar), 1u);
  // Zero instances shows that the car on the hole was never created, as opposed to created and
  // then left off the board.
  EXPECT_EQ(eng.assets().liveInstanceCount(PuzzleTemplates::kRedCar), 0u);

  // The gate's own values follow its placement at once.
  const auto& raises = busLog.raises;
  auto gateRaise = std::find_if(raises.begin(), raises.end(), [](const auto& r) { return r.what == "gate"; });
  // Both ASSERTs guard the iterator: this one before it is dereferenced, the later one before
  // std::prev steps back from it.
  ASSERT_NE(gateRaise, raises.end());
  EXPECT_EQ(gateRaise->number, 3 * 1000 + 1);
  ASSERT_NE(gateRaise, raises.begin());
  // The event just before the gate's own must be the general placement of the same cell, (1, 0),
  // so nothing may be raised between the two.
  EXPECT_EQ(std::prev(gateRaise)->what, "generic");
  EXPECT_EQ(std::prev(gateRaise)->cell, Vec2Int(1, 0));
}

// Two smogs and two traffic lights are placed so that a controller created per piece would show up
// as a count of 2.
TEST_F(LoadLevelTest, ControllersAreMadeOnceAndSmogAddsItsPoints) {
  auto record = MakeLevel(4, 4);
  record->carLimit = 0;
  record->gridGameObjects = {Placed(Kind::Smog, 0, 0), Placed(Kind::Smog, 1, 0), Placed(Kind::Missile, 2, 0),
                             Placed(Kind::TrafficLight, 3, 0), Placed(Kind::TrafficLight, 3, 1)};
  Play(record);
  using namespace PuzzleTemplates;
  EXPECT_EQ(eng.assets().liveInstanceCount(kSmogController), 1u);
  EXPECT_EQ(eng.assets().liveInstanceCount(kSmog), 2u);
  EXPECT_EQ(eng.assets().liveInstanceCount(kMissileController), 1u);
  EXPECT_EQ(eng.assets().liveInstanceCount(kTrafficLightController), 1u);
  EXPECT_EQ(eng.assets().liveInstanceCount(kTrafficLight), 2u);
  EXPECT_NE(SmogController::Instance(), nullptr);
  EXPECT_FLOAT_EQ(builder().maxScore, 100.0f);
}

TEST_F(LoadLevelTest, ObjectiveModelsSitAtTheirOffsetsAndGrassStartsCounted) {
  auto record = MakeLevel(6, 6);
  record->levelObjective = Objective::Grass;
  record->numberOfObjectives = 6;
  record->secondObjective = Objective::Helicopter;
  record->numberOfSecondObjectives = 1;
  record->gridGameObjects = {Placed(Kind::Objective, 0, 0), Placed(Kind::Objective, 1, 0), Placed(Kind::Objective, 2, 0),
                             Placed(Kind::Objective, 3, 0), Placed(Kind::SecondObjective, 2, 2)};
  Play(record);
  // The four grass models placed at the start already count as done, against a target of six. The
  // helicopter pad is placed too, yet its own counter stays at 0.
  EXPECT_EQ(level().numberOfCompletedObjectives, 4);
  EXPECT_EQ(level().numberOfCompletedSecondObjectives, 0);
  engine::Handle<BaseFlatObject> helipad;
  ASSERT_TRUE(GridFunctions::TryGetFlatObject(level().board, {2, 2}, helipad));
  // The pad is shifted half a cell right and half a cell down from cell (2, 2), which puts its
  // middle on the corner shared by four cells.
  EXPECT_EQ(helipad->transform().position(), engine::Vec3(cell().x * 2.5f, -cell().y * 2.5f, 0));
  // Four grass models and one helipad, so first and second objectives share this list.
  EXPECT_EQ(builder().objectiveAnimations.size(), 5u);
  EXPECT_TRUE(builder().falldownAnimations.empty());
}

TEST_F(LoadLevelTest, LevelsWithMoreObjectivesDoneThanNeededStayOnTheirLastBackground) {
  // Five grass pieces for a target of three: 4 / 3 × 5 rounds to 7, past the five pictures.
  auto record = MakeLevel(6, 6);
  record->levelBackGrounds = {"Background_Zone1_A", "Background_Zone1_B", "Background_Zone1_Boss_A",
                              "Background_Zone1_Boss_B", "Background_Zone1_Boss_C"};
  record->levelObjective = Objective::Grass;
  record->numberOfObjectives = 3;
  for (int x = 0; x < 5; ++x) record->gridGameObjects.push_back(Placed(Kind::Objective, x, 0));
  Play(record);
  EXPECT_EQ(screen->CallsStartingWith("SetGameBackground"),
            (std::vector<std::string>{"SetGameBackground Background_Zone1_Boss_C"}));

  // Every later turn start shows the background through the same rule.
  level().numberOfCompletedObjectives = 40;
  level().ShowBackground();
  level().numberOfCompletedObjectives = -3;
  level().ShowBackground();
  EXPECT_EQ(screen->CallsStartingWith("SetGameBackground"),
            (std::vector<std::string>{"SetGameBackground Background_Zone1_Boss_C", "SetGameBackground Background_Zone1_Boss_C",
                                      "SetGameBackground Background_Zone1_A"}));
}

TEST_F(LoadLevelTest, TheBackgroundStepsOncePerObjectiveWithOneImageMoreThanObjectives) {
  auto record = MakeLevel(4, 4);
  record->levelBackGrounds = {"Background_Zone1_A", "Background_Zone1_B", "Background_Zone1_Boss_A",
                              "Background_Zone1_Boss_B", "Background_Zone1_Boss_C"};
  record->numberOfObjectives = 4;
  Play(record);
  // The step is (5 pictures − 1) / 4 objectives = 1, so every finished objective moves exactly one
  // picture on and the last objective reaches the last picture.
  EXPECT_FLOAT_EQ(level().backgroundIndex, 1.0f);
  std::vector<std::string> shown;
  for (int done = 0; done <= 4; ++done) {
    level().numberOfCompletedObjectives = done;
    level().ShowBackground();
  }
  auto calls = screen->CallsStartingWith("SetGameBackground");
  // Removed so that the remaining five calls pair up with done = 0 to 4.
  calls.erase(calls.begin());  // the load state's
  EXPECT_EQ(calls, (std::vector<std::string>{"SetGameBackground Background_Zone1_A", "SetGameBackground Background_Zone1_B",
                                             "SetGameBackground Background_Zone1_Boss_A",
                                             "SetGameBackground Background_Zone1_Boss_B",
                                             "SetGameBackground Background_Zone1_Boss_C"}));
}

TEST_F(LoadLevelTest, WithoutARecordNothingIsBuiltAndTheLevelStaysInItsLoadState) {
  engine::ScopedLogCapture log;
  Prepare(MakeLevel(3, 3));
  // Changed after Prepare and before the step: the level then asks for an index that has no record
  // when its load state runs.
  scenes->currentLevelData->levelIndex = 5;
  eng.Step(kFrame);
  EXPECT_FALSE(builder().built());
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "there is no level record 5"));
  // Staying in the load state matters as much as the error, since later states would work on a
  // board that was never filled.
  EXPECT_EQ(level().currentState, &level().loadLevelState);
  EXPECT_TRUE(busLog.Of("tile").empty());
}

TEST_F(LoadLevelTest, ThePreloadsBelongToTheLevelAndGoWithIt) {
  Play(ShippedLevel(0));
  // Two backgrounds, the ambulance, eight queue cars and four special cars with their icons.
  EXPECT_EQ(level().loadedAssets.size(), 2u + 1u + 8u * 2u + 4u * 2u);
  for (const engine::AsyncLoad& handle : level().loadedAssets) EXPECT_EQ(handle.status(), engine::AssetStatus::Succeeded);
  EXPECT_EQ(level().levelBackground, (std::vector<std::string>{"Background_Zone1_A", "Background_Zone1_B"}));
  EXPECT_GE(eng.assets().liveHandleCount(PuzzleTemplates::kRedCar), 4u);
  eng.Destroy(&level().gameObject());
  eng.Step(kFrame);
  // Once the level is gone, the handles left on the red car are those of its living instances, so
  // the preloads have been given back. The background has no instances and drops to 0.
  EXPECT_EQ(eng.assets().liveHandleCount(PuzzleTemplates::kRedCar), eng.assets().liveInstanceCount(PuzzleTemplates::kRedCar));
  EXPECT_EQ(eng.assets().liveHandleCount("Background_Zone1_A"), 0u);
}

}  // namespace

namespace {

// Stands in for the analytics manager and stores what would be sent. Neither override calls the
// base class, so nothing goes further than these two lists.
class OnboardingAnalytics : public AnalyticsEventManager {
 public:
  void SendDesignEvent(const std::string& c1, const std::string& c2, const std::string& c3, const std::string& c4,
                       const std::string& c5) override {
    // Empty arguments still leave their bars, so the expected text ending in two bars means that
    // the fourth and fifth parts were empty.
    design.push_back(c1 + "|" + c2 + "|" + c3 + "|" + c4 + "|" + c5);
  }
  void TrackEvent(const std::string& name) override { tracked.push_back(name); }
  std::vector<std::string> design, tracked;
};

}  // namespace

TEST_F(LoadLevelTest, AnOnboardingLevelReportsItsStartEventOnceAndOthersReportNothing) {
  // Created before Play so that it is already there when the build reports the start event.
  auto& analytics = eng.CreateObject("Analytics").AddComponent<OnboardingAnalytics>();
  // This local hides the fixture's level() for the rest of the test.
  auto level = MakeLevel(4, 4);
  level->levelStartEvent = "tutorial_match_01";
  Play(level);
  // Comparing with a one-element list checks the text and also that the event was sent once.
  EXPECT_EQ(analytics.design, std::vector<std::string>{"newonboarding|puzzle|tutorial_match_01||"});
  EXPECT_EQ(analytics.tracked, std::vector<std::string>{"tutorial_match_01"});
}

TEST_F(LoadLevelTest, ALevelWithoutAStartEventSendsNoAnalytics) {
  // The recorder is installed here as well, so empty lists mean that nothing was sent and not that
  // no one was there to receive it.
  auto& analytics = eng.CreateObject("Analytics").AddComponent<OnboardingAnalytics>();
  Play(MakeLevel(4, 4));
  EXPECT_TRUE(analytics.design.empty());
  EXPECT_TRUE(analytics.tracked.empty());
}
