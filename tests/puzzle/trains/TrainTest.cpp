// Trains on the board: the sheepdog's flock on its road and the metro on its railway. A train
// grows behind its head while track lies there, waits for a free cell ahead at each turn start,
// then keeps moving cell by cell in the same turn, turns on bends, credits its objective once and
// is hidden a second after it ran off its track.

#include "puzzle/LevelFixture.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/trains/LastGridScript.h"
#include "puzzle/trains/TrackDirections.h"
#include "puzzle/trains/TrainCarScript.h"
#include "puzzle/trains/TrainEngineScript.h"

#include "engine/rendering/SpriteMask.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Vec2Int;
using Kind = GridGameObjects::KindOfGameObject;
using Objective = Ulvren::LevelData::Objective;
using D = BoardDirection;

class TrainTest : public LevelFixture {
 protected:
  // A level whose objective is the train, with the given track and pieces.
  static std::shared_ptr<LevelSettings> TrainLevel(int columns, int rows, Objective kind, int wagons,
                                                    std::vector<GridGameObjects> pieces) {
    auto record = MakeLevel(columns, rows);
    record->levelObjective = kind;
    record->numberOfSheeps = wagons;
    record->gridGameObjects = std::move(pieces);
    return record;
  }
  static GridGameObjects Track(Objective kind, int x, int y, D direction) {
    return Placed(kind == Objective::Mertro ? Kind::Railway : Kind::SheepRoad, x, y, 0, direction);
  }
  // A straight track along row y from column `from` to `to`, heading right.
  static void Row(std::vector<GridGameObjects>& pieces, Objective kind, int y, int from, int to) {
    for (int x = from; x <= to; ++x) pieces.push_back(Track(kind, x, y, D::Right));
  }

  TrainEngineScript* Train() { return eng.FindObjectOfType<TrainEngineScript>(); }
  // The wagons head first (each is made after the one ahead of it).
  std::vector<TrainCarScript*> Wagons() { return eng.FindObjectsOfType<TrainCarScript>(true); }
  std::vector<Vec2Int> WagonCells() {
    std::vector<Vec2Int> cells;
    for (TrainCarScript* w : Wagons()) cells.push_back(w->currentPositionInArray);
    return cells;
  }
  TrainCarScript* ObstacleAt(Vec2Int cell) {
    ObstacleHandle obstacle;
    if (!GridFunctions::TryGetObstacle(level().board, cell, obstacle)) return nullptr;
    return obstacle.As<TrainCarScript>().Get();
  }
  int EngineId() { return Train()->gameObject().GetInstanceID(); }
  bool Moving() {
    const auto& moving = level().movingCars;
    return std::find(moving.begin(), moving.end(), EngineId()) != moving.end();
  }
  // A turn start, then frames until the train is no longer in movingCars.
  bool TurnStart(int maxFrames = 60 * 20) {
    EventBroker::CallOnTrainMovementCheck();
    return eng.RunUntil([&] { return !Moving(); }, maxFrames);
  }
  // Makes a car stand in a cell.
  engine::Handle<CarController> CarAt(Vec2Int cell) {
    auto car = engine::MakeHandle(&eng.CreateObject("car").AddComponent<CarController>());
    GridFunctions::GetCell(level().board, cell)->car = car;
    return car;
  }
  int Count(const std::string& prefix) { return static_cast<int>(screen->CallsStartingWith(prefix).size()); }
};

struct GrowthCase {
  const char* name;
  int trackBehind;  // cells of track behind the head
  int wagons;
  std::vector<int> countByFrame;  // wagons (head included) after each of the first frames
};

class TrainGrowth : public TrainTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(TrainGrowth, WagonsAppearBehindTheHeadOneAFrameWhileTrackLiesBehind) {
  const GrowthCase& c = GetParam();
  std::vector<GridGameObjects> pieces;
  const int head = c.trackBehind;
  Row(pieces, Objective::FlockOfSheep, 0, 0, head + 1);
  pieces.push_back(Placed(Kind::Objective, head, 0));
  Play(TrainLevel(8, 3, Objective::FlockOfSheep, c.wagons, pieces));
  for (size_t frame = 0; frame < c.countByFrame.size(); ++frame) {
    eng.Step(kFrame);
    EXPECT_EQ(static_cast<int>(Wagons().size()), c.countByFrame[frame]) << "frame " << frame + 1;
  }
  const auto wagons = Wagons();
  for (size_t i = 0; i < wagons.size(); ++i) {
    const Vec2Int cell(head - static_cast<int>(i), 0);
    EXPECT_EQ(wagons[i]->currentPositionInArray, cell) << i;
    EXPECT_EQ(ObstacleAt(cell), wagons[i]) << i;
    EXPECT_EQ(wagons[i]->isLastWagon, i + 1 == wagons.size()) << i;
  }
  EXPECT_EQ(Train()->numberOfWagons, c.wagons - static_cast<int>(wagons.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(Trains, TrainGrowth,
                         ::testing::Values(GrowthCase{"EnoughTrack", 4, 3, {2, 3, 4, 4}},
                                           GrowthCase{"TooLittleTrack", 1, 3, {2, 2, 2, 2}},
                                           GrowthCase{"NoWagonsToAdd", 4, 0, {1, 1, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrainTest, TheRestOfTheWagonsAppearAsTheTrainAdvances) {
  std::vector<GridGameObjects> pieces;
  Row(pieces, Objective::FlockOfSheep, 0, 0, 3);
  pieces.push_back(Placed(Kind::Objective, 1, 0));
  Play(TrainLevel(8, 3, Objective::FlockOfSheep, 3, pieces));
  eng.StepFrames(3);
  ASSERT_EQ(Wagons().size(), 2u);
  CarAt({3, 0});  // lets the train step once
  ASSERT_TRUE(TurnStart());
  // The tail's step uncovers track behind it: the next wagon is there as soon as it arrives.
  EXPECT_EQ(WagonCells(), (std::vector<Vec2Int>{{2, 0}, {1, 0}, {0, 0}}));
  EXPECT_EQ(ObstacleAt({0, 0}), Wagons()[2]);
  eng.StepFrames(30);
  // It adds no more, the cell behind it being bare.
  EXPECT_EQ(Wagons().size(), 3u);
  EXPECT_EQ(Train()->numberOfWagons, 1);
}

struct BlockCase {
  const char* name;
  Objective kind;
  bool obstacle;  // a cone ahead, else a car
  bool stopsSound;  // the flock's sound is a group and is not stopped
};

class TrainBlocked : public TrainTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(TrainBlocked, ATrainWaitsForTheWayAheadThenKeepsMovingInTheSameTurn) {
  const BlockCase& c = GetParam();
  {
    std::vector<GridGameObjects> pieces;
    Row(pieces, c.kind, 1, 0, 5);
    pieces.push_back(Placed(Kind::Objective, 1, 1));
    if (c.obstacle) pieces.push_back(Placed(Kind::Cone1, 2, 1));
    Play(TrainLevel(6, 3, c.kind, 1, pieces));
    eng.StepFrames(3);
    engine::Handle<CarController> car;
    if (!c.obstacle) car = CarAt({2, 1});
    const std::string sound = Train()->moveSound;
    busLog.raises.clear();

    EventBroker::CallOnTrainMovementCheck();
    EXPECT_FALSE(Moving());
    EXPECT_EQ(WagonCells(), (std::vector<Vec2Int>{{1, 1}, {0, 1}}));
    EXPECT_EQ(busLog.Of("stop " + sound).size(), c.stopsSound ? 1u : 0u);

    // The way clears; nothing happens until the next turn start.
    GridFunctions::GetCell(level().board, {2, 1})->obstacle.Reset();
    GridFunctions::GetCell(level().board, {2, 1})->car.Reset();
    eng.StepFrames(30);
    EXPECT_EQ(WagonCells(), (std::vector<Vec2Int>{{1, 1}, {0, 1}}));
    CarAt({5, 1});
    struct Groups {
      std::vector<std::string> played;
      void Play(const std::string& name) { played.push_back(name); }
    } groups;
    EventBroker::PlaySoundGroup.Subscribe(&groups, &Groups::Play);
    EventBroker::CallOnTrainMovementCheck();
    EXPECT_EQ(level().currentState, &level().transitionState);
    // The flock's sound plays as a group, the metro's as a plain sound.
    EXPECT_EQ(groups.played.size(), c.stopsSound ? 0u : 1u);
    EXPECT_EQ(busLog.Of("play " + sound).size(), c.stopsSound ? 1u : 0u);
    // Step after step the train stays in movingCars, once, until the car at the end stops it.
    int frames = 0;
    while (Moving() && frames < 60 * 20) {
      EXPECT_EQ(std::count(level().movingCars.begin(), level().movingCars.end(), EngineId()), 1);
      eng.Step(kFrame);
      ++frames;
    }
    EXPECT_FALSE(Moving());
    EXPECT_EQ(WagonCells(), (std::vector<Vec2Int>{{4, 1}, {3, 1}}));
    EXPECT_EQ(ObstacleAt({4, 1}), Wagons()[0]);
    EXPECT_EQ(ObstacleAt({3, 1}), Wagons()[1]);
    for (int x : {0, 1, 2}) EXPECT_EQ(ObstacleAt({x, 1}), nullptr) << x;
    EXPECT_TRUE(GridFunctions::CheckIfIsMovable(level().board, {2, 1}));
    EXPECT_TRUE(Train()->listensToTurnStart());
    EventBroker::PlaySoundGroup.Unsubscribe(&groups, &Groups::Play);
    // Standing, each wagon draws in the order of the cell it stands on.
    EXPECT_EQ(Wagons()[0]->WagonRenderer()->sortingOrder(), 4 + 1 * 6);
    EXPECT_EQ(Wagons()[1]->WagonRenderer()->sortingOrder(), 3 + 1 * 6);
  }
}

INSTANTIATE_TEST_SUITE_P(Trains, TrainBlocked,
                         ::testing::Values(BlockCase{"FlockBehindACar", Objective::FlockOfSheep, false, false},
                                           BlockCase{"MetroBehindACone", Objective::Mertro, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrainTest, ARouteWithABendTurnsEachWagonOnItsOwnAndCreditsTheObjectiveOnce) {
  // Right along row 1, down column 3 and off the board's lower edge.
  std::vector<GridGameObjects> pieces;
  Row(pieces, Objective::Mertro, 1, 0, 2);
  pieces.push_back(Track(Objective::Mertro, 3, 1, D::leftToBottom));
  pieces.push_back(Track(Objective::Mertro, 3, 2, D::Down));
  pieces.push_back(Track(Objective::Mertro, 3, 3, D::Down));
  pieces.push_back(Placed(Kind::Objective, 1, 1));
  Play(TrainLevel(5, 4, Objective::Mertro, 1, pieces));
  eng.StepFrames(3);
  TrainEngineScript& train = *Train();
  ASSERT_EQ(Wagons().size(), 2u);
  TrainCarScript& head = *Wagons()[0];
  TrainCarScript& tail = *Wagons()[1];

  EventBroker::CallOnTrainMovementCheck();
  // Two steps bring the head onto the bend: it turns there, the wagon behind does not yet.
  ASSERT_TRUE(eng.RunUntil([&] { return head.currentPositionInArray == Vec2Int(3, 1); }, 600));
  EXPECT_EQ(head.Direction, D::Down);
  EXPECT_EQ(head.movingAxis, Vec2Int(0, -1));
  EXPECT_EQ(tail.Direction, D::Right);
  ASSERT_TRUE(eng.RunUntil([&] { return tail.currentPositionInArray == Vec2Int(3, 1); }, 600));
  EXPECT_EQ(tail.Direction, D::Down);
  EXPECT_EQ(Count("MoveObjectAnimation"), 0);

  // The head on the last piece faces the board's edge: credited at once, and the train goes on.
  ASSERT_TRUE(eng.RunUntil([&] { return head.currentPositionInArray == Vec2Int(3, 3); }, 600));
  EXPECT_TRUE(train.objectiveDone);
  EXPECT_EQ(Count("MoveObjectAnimation " + std::to_string(static_cast<int>(Objective::Mertro))), 1);
  EXPECT_EQ(screen->CallsStartingWith("ShowScoreNumberAtLocation 1250").size(), 1u);
  ASSERT_TRUE(train.lastMask.IsValid());
  EXPECT_TRUE(train.lastMask->activeSelf());
  EXPECT_EQ(head.WagonRenderer()->maskInteraction(), engine::SpriteMaskInteraction::VisibleInsideMask);

  ASSERT_TRUE(eng.RunUntil([&] { return !Moving(); }, 1200));
  // Past the edge a wagon keeps the first cell it reached there.
  EXPECT_EQ(WagonCells(), (std::vector<Vec2Int>{{3, 4}, {3, 4}}));
  EXPECT_EQ(Count("MoveObjectAnimation " + std::to_string(static_cast<int>(Objective::Mertro))), 1);
  EXPECT_EQ(screen->CallsStartingWith("ShowScoreNumberAtLocation 1250").size(), 1u);
  EXPECT_FALSE(train.listensToTurnStart());
  for (int y = 1; y <= 3; ++y) EXPECT_EQ(ObstacleAt({3, y}), nullptr) << y;
}

TEST_F(TrainTest, ATrainOffItsTrackIsHiddenASecondLaterAndBlocksNothing) {
  // The road ends at a hole; the flock runs on across it onto the tiles beyond.
  std::vector<GridGameObjects> pieces;
  Row(pieces, Objective::FlockOfSheep, 0, 0, 2);
  pieces.push_back(Placed(Kind::Objective, 1, 0));
  auto record = TrainLevel(5, 2, Objective::FlockOfSheep, 1, pieces);
  record->removeGrids.push_back({{3, 0}});
  Play(record);
  eng.StepFrames(3);
  TrainEngineScript& train = *Train();
  {
    engine::ScopedLogCapture logs;
    ASSERT_TRUE(TurnStart());
    EXPECT_TRUE(logs->Contains("train stoped"));
  }
  EXPECT_EQ(WagonCells(), (std::vector<Vec2Int>{{4, 0}, {3, 0}}));
  EXPECT_EQ(Count("ShowScoreNumberAtLocation 1250"), 1);
  ASSERT_TRUE(train.lastMask.IsValid());
  EXPECT_TRUE(train.lastMask->activeSelf());
  for (TrainCarScript* w : Wagons()) EXPECT_TRUE(w->WagonRenderer()->enabled());

  eng.StepSeconds(1.0);
  EXPECT_FALSE(train.lastMask->activeSelf());
  for (TrainCarScript* w : Wagons()) EXPECT_FALSE(w->WagonRenderer()->enabled());
  // Nothing unseen stays in the way of the cars, on the hole or on the tile.
  EXPECT_EQ(ObstacleAt({3, 0}), nullptr);
  EXPECT_EQ(ObstacleAt({4, 0}), nullptr);
  EXPECT_TRUE(GridFunctions::CheckIfIsMovable(level().board, {4, 0}));

  // Later turn starts leave it where it is.
  EventBroker::CallOnTrainMovementCheck();
  EXPECT_FALSE(Moving());
}

// The hidden wagon's cell is free at once for the car that stopped in front of it: the car drives
// on without waiting for another tap.
TEST_F(TrainTest, ACarStoppedBeforeAWagonDrivesOnWhenTheWagonIsHidden) {
  std::vector<GridGameObjects> pieces;
  Row(pieces, Objective::FlockOfSheep, 0, 0, 2);
  pieces.push_back(Placed(Kind::Objective, 1, 0));
  pieces.push_back(Placed(Kind::RedCar, 4, 1, 0, D::Top));
  auto record = TrainLevel(5, 2, Objective::FlockOfSheep, 1, pieces);
  record->numberOfObjectives = 2;  // the flock alone does not win the level
  record->removeGrids.push_back({{3, 0}});
  Play(record);
  ASSERT_TRUE(RunUntilState(level().WaitStateOfLevelType()));
  if (WagonCells() != std::vector<Vec2Int>{{4, 0}, {3, 0}}) {
    ASSERT_TRUE(TurnStart());
  }
  ASSERT_EQ(WagonCells(), (std::vector<Vec2Int>{{4, 0}, {3, 0}}));
  ASSERT_TRUE(GridFunctions::GetCell(level().board, {4, 1})->car.IsValid());

  eng.StepSeconds(1.0);
  for (TrainCarScript* w : Wagons()) ASSERT_FALSE(w->WagonRenderer()->enabled());
  eng.StepSeconds(3.0);
  EXPECT_FALSE(GridFunctions::GetCell(level().board, {4, 1})->car.IsValid());
  EXPECT_TRUE(RunUntilState(level().WaitStateOfLevelType()));
}

// Wagons handled in either order within the physics step that ends a move each keep a cell.
class TrainArrivalOrder : public TrainTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TrainArrivalOrder, EveryWagonStaysInTheBoardWhicheverArrivesFirst) {
  const bool tailFirst = GetParam();
  {
    std::vector<GridGameObjects> pieces;
    Row(pieces, Objective::FlockOfSheep, 0, 0, 4);
    auto record = TrainLevel(6, 2, Objective::FlockOfSheep, 0, pieces);
    record->levelObjective = Objective::Ambulance;  // the train is made here by hand
    Play(record);

    // Physics steps run the wagons in the order they were made.
    auto make = [&](const std::string& key, Vec2Int at) {
      engine::Object* o = eng.assets().InstantiateAsync(key).WaitForCompletion();
      o->transform().SetPosition(GridFunctions::CellToWorld(at, cell()));
      EventBroker::CallOnSetDefaultValuesOnLoad(o->GetInstanceID(), D::Top, at, 1);
      return o->GetComponent<TrainCarScript>();
    };
    TrainCarScript* tail = nullptr;
    TrainCarScript* head = nullptr;
    if (tailFirst) {
      tail = make(PuzzleTemplates::kSheep, {1, 0});
      head = make(PuzzleTemplates::kDog, {2, 0});
    } else {
      head = make(PuzzleTemplates::kDog, {2, 0});
      tail = make(PuzzleTemplates::kSheep, {1, 0});
    }
    tail->EngineScript = head->EngineScript;
    eng.StepFrames(2);
    CarAt({5, 0});

    ASSERT_TRUE(TurnStart());
    EXPECT_EQ(head->currentPositionInArray, Vec2Int(4, 0));
    EXPECT_EQ(tail->currentPositionInArray, Vec2Int(3, 0));
    EXPECT_EQ(ObstacleAt({4, 0}), head);
    EXPECT_EQ(ObstacleAt({3, 0}), tail);
    for (int x : {0, 1, 2}) EXPECT_EQ(ObstacleAt({x, 0}), nullptr) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Trains, TrainArrivalOrder, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "TailFirst" : "HeadFirst"); });

TEST_F(TrainTest, ATrainDestroyedOnItsWayNoLongerHoldsUpTheTurn) {
  std::vector<GridGameObjects> pieces;
  Row(pieces, Objective::Mertro, 0, 0, 3);
  pieces.push_back(Placed(Kind::Objective, 1, 0));
  Play(TrainLevel(5, 2, Objective::Mertro, 1, pieces));
  eng.StepFrames(3);
  EventBroker::CallOnTrainMovementCheck();
  eng.StepFrames(3);
  ASSERT_TRUE(Moving());
  eng.Destroy(&Train()->gameObject());
  eng.Step(kFrame);
  EXPECT_TRUE(level().movingCars.empty());
  eng.StepFrames(60);  // the wagon left behind finishes its step without its engine
}

TEST_F(TrainTest, TheRoadsEndHookCreditsTheFlockWithAReaction) {
  Play(MakeLevel(3, 3));
  engine::Object& end = eng.CreateObject("Road end");
  auto& collider = end.AddComponent<engine::BoxCollider2D>();
  collider.SetEnabled(false);
  auto& hook = end.AddComponent<LastGridScript>();
  struct Reactions {
    std::vector<Ulvren::EmojiType> shown;
    void Show(const bus::TransformRef&, Ulvren::EmojiType type, engine::Color, Ulvren::EmojiBackgroundType) {
      shown.push_back(type);
    }
  } reactions;
  EventBroker::OnShowReactionsAtLocation.Subscribe(&reactions, &Reactions::Show);
  hook.TrainMovementEnd();
  EXPECT_EQ(Count("MoveObjectAnimation " + std::to_string(static_cast<int>(Objective::FlockOfSheep))), 1);
  EXPECT_EQ(Count("ShowScoreNumberAtLocation 1250"), 1);
  EXPECT_EQ(reactions.shown, std::vector<Ulvren::EmojiType>{Ulvren::EmojiType::Satisfied});
  hook.EnableBoxCollider();
  EXPECT_TRUE(collider.enabled());
  EventBroker::OnShowReactionsAtLocation.Unsubscribe(&reactions, &Reactions::Show);
}

TEST(TrainCarHeading, EachTrackValueSetsTheWayOutAndTheWayIn) {
  struct Case {
    D piece;
    D leaves;
    Vec2Int ahead;   // board step
    Vec2Int behind;  // board step
  };
  const Case cases[] = {
      {D::Down, D::Down, {0, 1}, {0, -1}},          {D::Left, D::Left, {-1, 0}, {1, 0}},
      {D::Top, D::Top, {0, -1}, {0, 1}},            {D::Right, D::Right, {1, 0}, {-1, 0}},
      {D::topToRight, D::Right, {1, 0}, {0, -1}},   {D::topToLeft, D::Left, {-1, 0}, {0, -1}},
      {D::bottomToRight, D::Right, {1, 0}, {0, 1}}, {D::bottomToLeft, D::Left, {-1, 0}, {0, 1}},
      {D::rightToTop, D::Top, {0, -1}, {1, 0}},     {D::rightToBottom, D::Down, {0, 1}, {1, 0}},
      {D::leftToTop, D::Top, {0, -1}, {-1, 0}},     {D::leftToBottom, D::Down, {0, 1}, {-1, 0}},
  };
  EventBroker::ResetAllForTests();
  engine::Engine eng;
  engine::Object& o = eng.CreateObject("wagon");
  auto& picture = o.AddComponent<engine::SpriteRenderer>();
  auto& wagon = o.AddComponent<TrainCarScript>();
  wagon.currentPositionInArray = {5, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.piece));
    wagon.SetWagonDirection(c.piece);
    EXPECT_EQ(wagon.Direction, c.leaves);
    EXPECT_EQ(wagon.AheadCell(), Vec2Int(5, 5) + c.ahead);
    EXPECT_EQ(wagon.BehindCell(), Vec2Int(5, 5) + c.behind);
    if (c.leaves == D::Left || c.leaves == D::Right) {
      EXPECT_EQ(picture.flipX(), c.leaves == D::Right);
    }
  }
  // A value past the track's keeps the heading and the way in.
  wagon.SetWagonDirection(D::leftToTop);
  wagon.SetWagonDirection(static_cast<D>(12));
  EXPECT_EQ(wagon.Direction, D::Top);
  EXPECT_EQ(wagon.BehindCell(), Vec2Int(4, 5));
  EventBroker::ResetAllForTests();
}

}  // namespace
