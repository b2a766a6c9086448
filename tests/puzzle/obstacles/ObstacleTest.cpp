// Obstacles beside colour runs: which runs break them, stage by stage, how they leave their cell,
// the gate and its barrier, the wreck's smoke and the pieces that never break.

#include "puzzle/obstacles/ObstacleFixture.h"

#include "puzzle/obstacles/Gate.h"
#include "puzzle/obstacles/SolidObstacle.h"
#include "puzzle/obstacles/WreckedSmoke.h"

#include "puzzle/board/ColorFunctions.h"

#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"

namespace {

using engine::Vec2Int;
using Ulvren::CarColor;
using Kind = GridGameObjects::KindOfGameObject;

// Sizes 1 and 2 pick Cone1 and Cone2; a different size gives Cone3. The size is also the number of
// stages, so a Cone(2, ...) survives one firing and breaks on the second.
GridGameObjects Cone(int size, int x, int y, CarColor colour) {
  const Kind kind = size == 1 ? Kind::Cone1 : size == 2 ? Kind::Cone2 : Kind::Cone3;
  GridGameObjects placed;
  placed.kindOfGameObject = kind;
  placed.ObjectLocation = {x, y};
  placed.color = colour;
  return placed;
}

// Sets no colour: for cars the kind (RedCar, BlueCar) carries it, unlike for cones.
GridGameObjects Car(Kind kind, int x, int y) {
  GridGameObjects placed;
  placed.kindOfGameObject = kind;
  placed.ObjectLocation = {x, y};
  return placed;
}

std::vector<GridGameObjects> Cars(Kind kind, std::initializer_list<Vec2Int> cells) {
  std::vector<GridGameObjects> cars;
  for (Vec2Int c : cells) cars.push_back(Car(kind, c.x, c.y));
  return cars;
}

// Takes `a` by value so the copy can grow and be returned. The pieces of `b` follow those of `a`,
// so the order of placing is kept.
std::vector<GridGameObjects> Join(std::vector<GridGameObjects> a, const std::vector<GridGameObjects>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- which runs break an obstacle

struct FiringCase {
  // One cone at {2, 2} and the cars around it. A cone colour of None stands for a cone that a run
  // of another colour breaks too; `fires` is the expected outcome.
  const char* name;
  CarColor cone;
  Kind cars;
  std::vector<Vec2Int> cells;
  bool fires;
};

class ObstacleFiring : public ObstacleFixture, public ::testing::WithParamInterface<FiringCase> {};

TEST_P(ObstacleFiring, ARunOfThreeOfItsColourBesideItBreaksIt) {
  const FiringCase& c = GetParam();
  std::vector<GridGameObjects> pieces = {Cone(1, 2, 2, c.cone)};
  for (Vec2Int cell : c.cells) pieces.push_back(Car(c.cars, cell.x, cell.y));
  Build(6, 6, pieces);
  auto cone = ObstacleAt({2, 2});
  ASSERT_TRUE(cone.IsValid());
  // Connected before the pass, so the count starts at zero and covers exactly one health check.
  auto firings = CountFirings(cone->gameObject());
  Pass();
  // The firing and its effect are checked apart: one firing takes the single stage of a size 1
  // cone, so it must also be broken.
  EXPECT_EQ(*firings, c.fires ? 1 : 0);
  EXPECT_EQ(cone->broken(), c.fires);
}

// The cone's neighbours are {1, 2}, {3, 2}, {2, 1} and {2, 3}, with y growing downwards, so
// "Above" is row 1. The diagonal run starts at {3, 3}, which touches only a corner of the cone's
// cell. The pair does touch the cone at {3, 2}, but two cars make no run.
INSTANTIATE_TEST_SUITE_P(
    Runs, ObstacleFiring,
    ::testing::Values(
        FiringCase{"RedConeBlueRunRight", CarColor::Red, Kind::BlueCar, {{3, 1}, {3, 2}, {3, 3}}, false},
        FiringCase{"RedConeRedRunRight", CarColor::Red, Kind::RedCar, {{3, 1}, {3, 2}, {3, 3}}, true},
        FiringCase{"AnyColourConeBlueRun", CarColor::None, Kind::BlueCar, {{3, 1}, {3, 2}, {3, 3}}, true},
        FiringCase{"RedConeRedPair", CarColor::Red, Kind::RedCar, {{3, 2}, {3, 3}}, false},
        FiringCase{"RedConeRunOneCellAway", CarColor::Red, Kind::RedCar, {{4, 1}, {4, 2}, {4, 3}}, false},
        FiringCase{"RedConeRunDiagonal", CarColor::Red, Kind::RedCar, {{3, 3}, {4, 3}, {5, 3}}, false},
        FiringCase{"RedConeRunLeft", CarColor::Red, Kind::RedCar, {{1, 1}, {1, 2}, {1, 3}}, true},
        FiringCase{"RedConeRunAbove", CarColor::Red, Kind::RedCar, {{1, 1}, {2, 1}, {3, 1}}, true},
        FiringCase{"RedConeRunBelow", CarColor::Red, Kind::RedCar, {{0, 3}, {1, 3}, {2, 3}}, true}),
    [](const ::testing::TestParamInfo<FiringCase>& info) { return std::string(info.param.name); });

// The cars form a corner: column 3 from y 1 to 3 and row 3 from x 1 to 3, sharing {3, 3}. The cone
// touches the first run at {3, 2} and the second at {2, 3}, yet must fire once per health check.
TEST_F(ObstacleFixture, AnObstacleTouchingTwoRunsLosesOneStage) {
  Build(6, 6, Join({Cone(2, 2, 2, CarColor::Red)}, Cars(Kind::RedCar, {{3, 1}, {3, 2}, {3, 3}, {1, 3}, {2, 3}})));
  auto cone = ObstacleAt({2, 2});
  auto firings = CountFirings(cone->gameObject());
  Pass();
  // Makes sure the scan found both runs; with one of them missing, a single firing would prove
  // nothing.
  ASSERT_EQ(level().verticalList.size() + level().horizontalList.size(), 2u);
  EXPECT_EQ(*firings, 1);
  EXPECT_EQ(cone->sprites.size(), 1u);
  EXPECT_FALSE(cone->broken());
}

// ---- stages, scores and the freed cell

TEST_F(ObstacleFixture, AThreeStageConeBreaksRunByRunAndFreesItsCell) {
  // The car at {1, 0} is the one beside the cone. Pass leaves the cars where they are, so the same
  // run can strike the cone again on each pass.
  Build(6, 6, Join({Cone(3, 0, 0, CarColor::Red)}, Cars(Kind::RedCar, {{1, 0}, {1, 1}, {1, 2}})));
  auto cone = ObstacleAt({0, 0});
  ASSERT_TRUE(cone.IsValid());
  const int coneObject = cone->gameObject().GetInstanceID();
  const std::string key = PuzzleTemplates::ConeOf(3, static_cast<int>(CarColor::Red));
  ASSERT_EQ(cone->sprites.size(), 3u);
  EXPECT_EQ(cone->spriteRenderer->spriteName(), key + "_Stage3");

  // The sprite name gives the stages left: the cone starts at _Stage3, and two passes bring it to
  // _Stage2 and _Stage1. Each of these losses asks for a pulse, not a shrink.
  for (int stage = 2; stage >= 1; --stage) {
    SCOPED_TRACE(stage);
    Pass();
    EXPECT_EQ(cone->spriteRenderer->spriteName(), key + "_Stage" + std::to_string(stage));
    EXPECT_EQ(effects.pulses.back(), coneObject);
  }
  EXPECT_EQ(screen->CallsStartingWith("ShowScoreNumberAtLocation 25").size(), 2u);
  EXPECT_TRUE(effects.shrinks.empty());

  // Both movable masks start from zero, so the cell found movable below cannot owe that to marks
  // left by the build.
  level().board.movableXs = level().board.movableYs = 0;
  Pass();
  EXPECT_TRUE(cone->broken());
  EXPECT_EQ(screen->CallsStartingWith("ShowScoreNumberAtLocation 25").size(), 3u);
  ASSERT_EQ(effects.shrinks, std::vector<int>{coneObject});
  EXPECT_TRUE(ObstacleAt({0, 0}).IsValid()) << "the cell stays blocked while the cone shrinks";

  // Long enough for the shrink to finish. Only then is the object gone and its cell free, and the
  // level goes through vfxState to a movement check that starts with Down.
  eng.StepSeconds(0.35);
  ObstacleHandle left;
  EXPECT_FALSE(GridFunctions::TryGetObstacle(level().board, {0, 0}, left));
  EXPECT_FALSE(cone.IsValid());
  EXPECT_TRUE(GridFunctions::CheckIfIsMovable(level().board, {0, 0}));
  EXPECT_EQ(level().currentState, &level().vfxState);
  EXPECT_EQ(level().nextState, &level().MovementCheckState);
  EXPECT_EQ(level().MovementCheckState.currentDirection, BoardDirection::Down);

  Pass();  // nothing is left to break
  EXPECT_EQ(screen->CallsStartingWith("ShowScoreNumberAtLocation").size(), 3u);
}

// A car that outlived its run (an unlocked car) keeps its old count until its line is scanned
// again; runs elsewhere must not break the obstacle beside it.
TEST_F(ObstacleFixture, AnOldRunCountDoesNotBreakAnObstacleAgain) {
  // The cone has two stages: the red run takes the first, so one wrong firing from the later pass
  // would break it and show.
  Build(6, 6, Join(Join({Cone(2, 0, 0, CarColor::Red)}, Cars(Kind::RedCar, {{1, 0}, {1, 1}, {1, 2}})),
                   Cars(Kind::BlueCar, {{4, 0}, {4, 1}, {4, 2}})));
  auto cone = ObstacleAt({0, 0});
  // Scans column 1 alone. The column mask has one bit per line, and 0 leaves out the rows.
  Pass(GridFunctions::LineBit(1), 0);
  ASSERT_EQ(cone->sprites.size(), 1u);
  TakeAway({1, 1});
  TakeAway({1, 2});
  // The case rests on this stale count: the car now stands alone, but still claims a run of three
  // because column 1 has not been scanned since.
  ASSERT_EQ(CarAt({1, 0})->verticalListCount, 3);

  Pass(GridFunctions::LineBit(4), 0);  // a run of blue cars far off
  // A run was found and the health check did go out, so the cone stands because its neighbour's
  // count was ignored, not because nothing happened.
  ASSERT_EQ(level().verticalList.size(), 1u);
  EXPECT_FALSE(cone->broken());
}

// ---- the cell a leaving obstacle frees

TEST_F(ObstacleFixture, ALeavingObstacleEmptiesItsCellOnlyWhileTheCellStillNamesIt) {
  // The gate's barrier, laid after the cone, covers the cone's cell.
  Build(6, 6, {Cone(1, 0, 0, CarColor::Red), Piece(Kind::Gate, 1, 0, CarColor::None, BoardDirection::Left, 1)});
  // The gate at {1, 0} faces left with a barrier of one cell, so {0, 0} names the gate's post
  // although the cone was placed there first.
  engine::Handle<DynamicObstacle> post = ObstacleAt({1, 0});
  ASSERT_EQ(ObstacleAt({0, 0}), post);
  std::vector<engine::Object*> cones;
  // The board no longer leads to the cone, so it is found among the scene's objects as the one
  // dynamic obstacle that is not the post.
  for (DynamicObstacle* o : eng.FindObjectsOfType<DynamicObstacle>())
    if (o != post.Get()) cones.push_back(&o->gameObject());
  ASSERT_EQ(cones.size(), 1u);
  eng.Destroy(cones.front());
  // The step lets the destruction run its course. If the cone cleared {0, 0} without checking
  // whose cell it is, the barrier would have a hole there.
  eng.Step(kFrame);
  EXPECT_EQ(ObstacleAt({0, 0}), post);
}

TEST_F(ObstacleFixture, AnOpeningGateLeavesACellTakenByAnotherPiece) {
  // The barrier covers {1, 0} and {2, 0}, but the garden is placed later and takes {2, 0} over.
  // Opening must therefore free {1, 0} and leave {2, 0} alone.
  Build(6, 6, {Piece(Kind::Gate, 0, 0, CarColor::None, BoardDirection::Right, 2), Piece(Kind::Garden, 2, 0)});
  Gate* gate = eng.FindObjectOfType<Gate>();
  ASSERT_NE(gate, nullptr);
  gate->OpenTheGate();
  ObstacleHandle obstacle;
  EXPECT_FALSE(GridFunctions::TryGetObstacle(level().board, {1, 0}, obstacle));
  ASSERT_TRUE(GridFunctions::TryGetObstacle(level().board, {2, 0}, obstacle));
  EXPECT_TRUE(obstacle.As<SolidObstacle>().IsValid());
}

// ---- gates

struct GateCase {
  // Expected look of a gate at {2, 2} with a barrier of two cells. `flipped` applies to the post's
  // flipX and the barrier's flipY alike, `orderOffset` is the post's sorting order relative to the
  // barrier's, and `turn` is the barrier pivot's z angle in degrees.
  const char* name;
  BoardDirection direction;
  std::vector<Vec2Int> barrier;
  const char* post;
  bool flipped;
  int orderOffset;
  float turn;
};

class GateSetUp : public ObstacleFixture, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateSetUp, TheBarrierCoversTheCellsOnTheGatesSide) {
  const GateCase& c = GetParam();
  Build(5, 5, {Piece(Kind::Gate, 2, 2, CarColor::None, c.direction, 2)});
  Gate* gate = eng.FindObjectOfType<Gate>();
  ASSERT_NE(gate, nullptr);
  auto post = ObstacleAt({2, 2});
  ASSERT_TRUE(post.IsValid());
  // Barrier cells hold the same obstacle as the post, which is how a run beside the barrier can
  // reach the gate.
  for (Vec2Int cell : c.barrier) EXPECT_EQ(ObstacleAt(cell), post) << cell.x << "," << cell.y;
  int covered = 0;
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) covered += ObstacleAt({x, y}) == post ? 1 : 0;
  // The post and two barrier cells make three. Counting the whole board shows that the barrier
  // spills onto no other cell.
  EXPECT_EQ(covered, 3);
  EXPECT_EQ(gate->barrierSize, 2);
  EXPECT_EQ(gate->gateSpriteRenderer->spriteName(), c.post);
  EXPECT_EQ(gate->gateSpriteRenderer->flipX(), c.flipped);
  EXPECT_EQ(gate->barrierSpriteRenderer->flipY(), c.flipped);
  const int layerOrder = GridFunctions::ObjectSortingOrder({2, 2}, 5);
  EXPECT_EQ(gate->gateSpriteRenderer->sortingOrder(), layerOrder + c.orderOffset);
  EXPECT_EQ(gate->barrierSpriteRenderer->sortingOrder(), layerOrder);
  // The mask's range ends at the barrier's own sorting order and begins one below it, so it moves
  // along with the row's order.
  EXPECT_EQ(gate->newBarrierSpriteMask->frontSortingOrder(), layerOrder);
  EXPECT_EQ(gate->newBarrierSpriteMask->backSortingOrder(), layerOrder - 1);
  // Compared as a plain number, so -90 and 270 are different here although they are the same
  // rotation.
  EXPECT_FLOAT_EQ(gate->barrierPivot->transform().localEulerAngles().z, c.turn);
  // The mask's pivot hangs on the gate object itself, not on the barrier pivot that was turned
  // above.
  EXPECT_EQ(gate->newBarrierSpriteMaskPivot->parent(), &gate->gameObject());
}

// Left and Right share the GateSide sprite; Left mirrors it and turns the barrier by 180. Down is
// the one direction whose post sorts below its barrier, at -1.
INSTANTIATE_TEST_SUITE_P(
    Directions, GateSetUp,
    ::testing::Values(GateCase{"Down", BoardDirection::Down, {{2, 3}, {2, 4}}, "GateDown", false, -1, -90},
                      GateCase{"Left", BoardDirection::Left, {{1, 2}, {0, 2}}, "GateSide", true, 15, 180},
                      GateCase{"Top", BoardDirection::Top, {{2, 1}, {2, 0}}, "GateTop", false, 1, 90},
                      GateCase{"Right", BoardDirection::Right, {{3, 2}, {4, 2}}, "GateSide", false, 1, 0}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST_F(ObstacleFixture, ARunBesideTheGatePostOpensTheBarrierAndHoldsTheTurnWhileItSlides) {
  // The post is at {0, 2} with the barrier on {1, 2} to {3, 2}. The run in row 1 touches the post
  // at {0, 1}.
  Build(5, 5, Join({Piece(Kind::Gate, 0, 2, CarColor::None, BoardDirection::Right, 3)},
                   Cars(Kind::RedCar, {{0, 1}, {1, 1}, {2, 1}})));
  Gate* gate = eng.FindObjectOfType<Gate>();
  ASSERT_NE(gate, nullptr);
  // A handle copied before the opening, so the end of this very object can be checked afterwards.
  const engine::ObjectHandle barrier = gate->barrier;
  level().activeVFX.clear();
  level().board.movableXs = level().board.movableYs = 0;
  Pass();
  EXPECT_TRUE(gate->isOpen());
  // No time has passed since the pass: the cells are free and movable at once, while the barrier
  // is still sliding and its entry holds the turn.
  for (int x = 1; x <= 3; ++x) {
    EXPECT_FALSE(ObstacleAt({x, 2}).IsValid()) << x;
    EXPECT_TRUE(GridFunctions::CheckIfIsMovable(level().board, {x, 2})) << x;
  }
  EXPECT_TRUE(ObstacleAt({0, 2}).IsValid()) << "the post stays";
  EXPECT_TRUE(Holds(Gate::kBarrier));
  eng.StepSeconds(0.3);
  EXPECT_TRUE(Holds(Gate::kBarrier));
  // The slide is still on at 0.3 s and over by 0.45 s; the entry and the barrier object go
  // together.
  eng.StepSeconds(0.15);
  EXPECT_FALSE(Holds(Gate::kBarrier));
  EXPECT_FALSE(barrier.IsValid());

  Pass();  // the gate opens once
  // A second opening would start another slide and add its entry again.
  EXPECT_EQ(std::count(level().activeVFX.begin(), level().activeVFX.end(), Gate::kBarrier), 0);
}

TEST_F(ObstacleFixture, AGateGoneWhileItsBarrierSlidesLeavesNoBarrierEntry) {
  Build(5, 5, {Piece(Kind::Gate, 0, 2, CarColor::None, BoardDirection::Right, 3)});
  Gate* gate = eng.FindObjectOfType<Gate>();
  level().activeVFX.clear();
  gate->OpenTheGate();
  eng.StepSeconds(0.1);
  ASSERT_TRUE(Holds(Gate::kBarrier));
  // The gate goes 0.1 s into the slide, before the slide could take its entry back. The entry must
  // go with the gate, or the turn would wait for an end that cannot come.
  eng.Destroy(&gate->gameObject());
  eng.Step(kFrame);
  EXPECT_FALSE(Holds(Gate::kBarrier));
  // Runs past the time the slide would have ended, to show that nothing brings the entry back.
  eng.StepSeconds(0.5);
  EXPECT_FALSE(Holds(Gate::kBarrier));
}

TEST_F(ObstacleFixture, ABarrierPastTheEdgeLogsEachMissingCell) {
  // The capture must exist before Build, because the first messages are logged while the gate is
  // laid.
  engine::ScopedLogCapture log;
  Build(5, 5, {Piece(Kind::Gate, 3, 2, CarColor::None, BoardDirection::Right, 3)});
  auto count = [&] {
    return std::count_if(log.sink().lines().begin(), log.sink().lines().end(),
                         [](const engine::LogLine& l) { return l.text == "Barrier is larger than the grid"; });
  };
  // From {3, 2} to the right, a barrier of three wants x 4, 5 and 6. The board ends at 4, so two
  // cells are missing. Opening goes over the same cells and logs two more, making four.
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(ObstacleAt({4, 2}), ObstacleAt({3, 2}));
  eng.FindObjectOfType<Gate>()->OpenTheGate();
  EXPECT_EQ(count(), 4);
  EXPECT_FALSE(ObstacleAt({4, 2}).IsValid());
}

// ---- removal through the destruction clip

constexpr const char* kDestroyClip = R"({
  "parameters": [ {"name": "Destroy", "type": "trigger"}, {"name": "ChangeAnimation", "type": "trigger"} ],
  "states": [ {"name": "Idle", "length": 1.0, "loop": true},
              {"name": "ChangeAnimation", "length": 0.3},
              {"name": "Destroy", "length": 0.5,
               "events": [ {"time": 0.2, "function": "DestroyInKeyFrame"} ]} ],
  "transitions": [ {"from": "AnyState", "to": "Destroy", "conditions": [ {"parameter": "Destroy", "mode": "if"} ]} ]
})";

TEST_F(ObstacleFixture, TheDestructionClipHoldsOneEntryUntilItsKeyFrameOrTheObstaclesEnd) {
  Build(5, 5, {Cone(1, 0, 0, CarColor::None), Cone(1, 2, 0, CarColor::None)});
  level().activeVFX.clear();
  auto controller = engine::AnimatorController::Parse(kDestroyClip, "ConeDestroy");
  ASSERT_TRUE(controller.ok()) << controller.error;
  std::vector<engine::Handle<DynamicObstacle>> cones = {ObstacleAt({0, 0}), ObstacleAt({2, 0})};
  for (auto& cone : cones) {
    auto& clip = cone->gameObject().AddComponent<engine::Animator>();
    clip.SetController(controller.controller);
    cone->animator = engine::MakeHandle(&clip);
    cone->useAnimatorForDestruction = true;
    // Fires the event directly, with no run needed. Each cone has a single stage, so this goes
    // straight to the destruction clip.
    cone->gameObject().GetComponent<NearbyDestruction>()->OnDestruction();
  }
  EXPECT_EQ(std::count(level().activeVFX.begin(), level().activeVFX.end(), "DestroyAnimation"), 2);

  // The first cone is taken off before its key frame; the second plays through, and a stray
  // second key-frame call takes no one else's entry.
  eng.Destroy(&cones[0]->gameObject());
  // The first cone ends before its key frame at 0.2 s, so its own end has to take its entry back:
  // two become one.
  eng.Step(kFrame);
  EXPECT_EQ(std::count(level().activeVFX.begin(), level().activeVFX.end(), "DestroyAnimation"), 1);
  // Same name, different owner: the list now holds two equal entries, and the second cone may
  // remove just one of them.
  level().OnEffectStart("DestroyAnimation");  // some other piece's clip
  // Past the key frame at 0.2 s but short of the clip's end at 0.5 s, so it is the key frame that
  // removes the cone and its entry.
  eng.StepSeconds(0.3);
  EXPECT_FALSE(cones[1].IsValid());
  EXPECT_EQ(std::count(level().activeVFX.begin(), level().activeVFX.end(), "DestroyAnimation"), 1);
  EXPECT_FALSE(ObstacleAt({2, 0}).IsValid());
}

TEST_F(ObstacleFixture, ADestructionClipWithoutItsTriggerDoesNotHoldTheTurn) {
  Build(5, 5, {Cone(1, 0, 0, CarColor::None)});
  level().activeVFX.clear();
  // This controller has no Destroy trigger, so no key frame would ever come to clear an entry. The
  // cone must add none and leave without the clip, within a frame.
  auto controller = engine::AnimatorController::Parse(R"({"states": [ {"name": "Idle", "length": 1.0, "loop": true} ]})",
                                                      "ConeIdleOnly");
  ASSERT_TRUE(controller.ok()) << controller.error;
  auto cone = ObstacleAt({0, 0});
  auto& clip = cone->gameObject().AddComponent<engine::Animator>();
  clip.SetController(controller.controller);
  cone->animator = engine::MakeHandle(&clip);
  cone->useAnimatorForDestruction = true;
  cone->gameObject().GetComponent<NearbyDestruction>()->OnDestruction();
  EXPECT_EQ(std::count(level().activeVFX.begin(), level().activeVFX.end(), "DestroyAnimation"), 0);
  eng.Step(kFrame);
  EXPECT_FALSE(cone.IsValid());
}

// The first two flags are set on the cone; the last three are the expected results: a scale pulse,
// the trigger set, or the state played directly.
struct ChangeCase {
  const char* name;
  bool useAnimatorForChanging;
  bool useTrigger;
  bool pulses;
  bool triggers;
  bool plays;
};

class ChangeEffect : public ObstacleFixture, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeEffect, ALostStagePulsesOrPlaysTheChangeClip) {
  const ChangeCase& c = GetParam();
  Build(5, 5, {Cone(2, 0, 0, CarColor::None)});
  auto cone = ObstacleAt({0, 0});
  // The clip names ChangeAnimation both as a trigger and as a state, with no transition joining
  // them. Setting the trigger thus leaves the state at Idle, and playing the state leaves the
  // trigger unset, so the two ways can be told apart.
  auto controller = engine::AnimatorController::Parse(kDestroyClip, "ConeChange");
  ASSERT_TRUE(controller.ok()) << controller.error;
  auto& clip = cone->gameObject().AddComponent<engine::Animator>();
  clip.SetController(controller.controller);
  cone->animator = engine::MakeHandle(&clip);
  cone->useAnimatorForChanging = c.useAnimatorForChanging;
  cone->useTrigger = c.useTrigger;
  cone->gameObject().GetComponent<NearbyDestruction>()->OnDestruction();
  // Read without a step in between: the reaction to a lost stage must show as soon as the event
  // has fired.
  EXPECT_EQ(!effects.pulses.empty(), c.pulses);
  EXPECT_EQ(clip.IsTriggerSet("ChangeAnimation"), c.triggers);
  EXPECT_EQ(clip.currentStateName() == "ChangeAnimation", c.plays);
  EXPECT_FALSE(cone->broken());
}

// useTrigger matters only when useAnimatorForChanging is on; without it the cone pulses either
// way.
INSTANTIATE_TEST_SUITE_P(Flags, ChangeEffect,
                         ::testing::Values(ChangeCase{"Pulse", false, false, true, false, false},
                                           ChangeCase{"PulseEvenWithTriggerSet", false, true, true, false, false},
                                           ChangeCase{"PlayState", true, false, false, false, true},
                                           ChangeCase{"SetTrigger", true, true, false, true, false}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST_F(ObstacleFixture, AColouredObstacleCountsAsOnePieceOfItsColourWhileItStands) {
  Build(5, 5, {Cone(1, 0, 0, CarColor::Yellow), Cone(1, 2, 0, CarColor::None)});
  EXPECT_EQ(ColorFunctions::GetColorCount(level().board, CarColor::Yellow), 1);
  // The cone without a colour stands on the board, yet asking for None does not count it.
  EXPECT_EQ(ColorFunctions::GetColorCount(level().board, CarColor::None), 0);
  ObstacleAt({0, 0})->gameObject().GetComponent<NearbyDestruction>()->OnDestruction();
  // The count drops once the shrink is over and the cone has left its cell.
  eng.StepSeconds(0.35);
  EXPECT_FALSE(ObstacleAt({0, 0}).IsValid());
  EXPECT_EQ(ColorFunctions::GetColorCount(level().board, CarColor::Yellow), 0);
}

// ---- the wreck

TEST_F(ObstacleFixture, AWreckThinsItsSmokeRunByRunAndCountsAsAnObjectiveAtTheEnd) {
  // The objective piece becomes a wreck through the level's objective, which the tweak sets on the
  // record before it is played.
  Build(5, 5, {Piece(Kind::Objective, 2, 2)}, [](LevelSettings& r) {
    r.levelObjective = Ulvren::LevelData::Objective::wreckedCar;
  });
  WreckedSmoke* smoke = eng.FindObjectOfType<WreckedSmoke>();
  ASSERT_NE(smoke, nullptr);
  engine::ParticleSystem& particles = *smoke->smokeParticle;
  // A copy, because the wreck drops colours from its own list as it loses stages, and the checks
  // below need the first ones.
  const std::vector<engine::Color> colours = smoke->smokeColors;
  ASSERT_EQ(colours.size(), 3u);
  EventBroker::CallOnAllAnimationsEnd();
  EXPECT_TRUE(particles.isPlaying());
  EXPECT_EQ(particles.startColor(), colours[0]);
  // The rate matches the colours left: 3 with three of them, then 2 after the first firing.
  EXPECT_FLOAT_EQ(particles.emissionRate(), 3.0f);

  std::vector<int> reactions;
  struct Reactions {
    std::vector<engine::ObjectHandle> places;
    void Show(const bus::TransformRef& t, Ulvren::EmojiType, engine::Color, Ulvren::EmojiBackgroundType) {
      places.push_back(t);
    }
  } asked;
  EventBroker::OnShowReactionsAtLocation.Subscribe(&asked, &Reactions::Show);
  NearbyDestruction& nearby = *smoke->gameObject().GetComponent<NearbyDestruction>();

  nearby.OnDestruction();
  EXPECT_EQ(smoke->smokeColors.size(), 2u);
  EXPECT_EQ(particles.startColor(), colours[1]);
  EXPECT_FLOAT_EQ(particles.emissionRate(), 2.0f);
  // The cloud stays hidden until the smoke stops at the second firing.
  EXPECT_FALSE(smoke->cloud->activeSelf());

  nearby.OnDestruction();
  EXPECT_EQ(smoke->smokeColors.size(), 1u);
  EXPECT_FALSE(particles.isEmitting());
  EXPECT_TRUE(smoke->cloud->activeSelf());
  EXPECT_TRUE(screen->CallsStartingWith("MoveObjectAnimation").empty());

  nearby.OnDestruction();  // the wreck's last stage
  // The third firing takes no colour: the last one stays in the list, and the wreck is finished
  // off instead, with its move animation, the higher score and a reaction.
  EXPECT_EQ(smoke->smokeColors.size(), 1u);
  EXPECT_EQ(screen->CallsStartingWith("MoveObjectAnimation").size(), 1u);
  // Whole strings are compared here; a match by prefix would count the 500 among the 50s.
  EXPECT_EQ(std::count(screen->calls.begin(), screen->calls.end(), "ShowScoreNumberAtLocation 50"), 2);
  EXPECT_EQ(std::count(screen->calls.begin(), screen->calls.end(), "ShowScoreNumberAtLocation 500"), 1);
  ASSERT_EQ(asked.places.size(), 1u);
  EXPECT_TRUE(asked.places[0].IsValid());
  eng.StepSeconds(2.1);
  EXPECT_FALSE(asked.places[0].IsValid()) << "the reaction's marker goes after 2 s";
  EXPECT_EQ(level().numberOfCompletedObjectives, 1);
  // The broker was given the address of a local, so the subscription must end before `asked` goes
  // out of scope.
  EventBroker::OnShowReactionsAtLocation.Unsubscribe(&asked, &Reactions::Show);
}

// ---- pieces that never break, and the tutorial highlight

TEST_F(ObstacleFixture, AGardenKeepsItsCellBesideAnyRun) {
  Build(5, 5, Join({Piece(Kind::Garden, 0, 0)}, Cars(Kind::RedCar, {{1, 0}, {1, 1}, {1, 2}})));
  Pass();
  // Longer than the 0.35 s in which a broken cone leaves its cell, so a garden that had started to
  // go would be missed here.
  eng.StepSeconds(0.5);
  ObstacleHandle obstacle;
  // ObstacleAt finds dynamic obstacles, and a garden is a SolidObstacle, so the cell is read
  // through the general handle and cast.
  ASSERT_TRUE(GridFunctions::TryGetObstacle(level().board, {0, 0}, obstacle));
  SolidObstacle& garden = *obstacle.As<SolidObstacle>();
  garden.SetLayerToTutorial();
  EXPECT_EQ(garden.spriteRenderer->sortingLayerName(), "TutorialObstacles");
  garden.SetLayerToNormal();
  EXPECT_EQ(garden.spriteRenderer->sortingLayerName(), "Obstacles");
}

}  // namespace
