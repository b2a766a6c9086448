// Car movement: the exit's length and its edge mask, the stop before a blocker, the arrival on a
// functional cell, the happy reaction, a car destroyed while it drives, and whole sweeps through
// the turn loop, with a chained second run.

#include "puzzle/CarBoardFixture.h"
#include "puzzle/board/ColorFunctions.h"
#include "puzzle/cells/BaseFunctionalGrid.h"
#include "puzzle/tiles/Tiles.h"

#include "engine/rendering/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using engine::Vec2Int;
using Direction = BoardDirection;

// Adds public access to the protected CarAt, which the local listener struct in the
// functional-cell test needs: it is not derived from the fixture and reaches the board through a
// pointer to it.
class CarMovementTest : public CarBoardFixture {
 public:
  engine::Handle<CarController> CarAtPublic(Vec2Int cell) { return CarAt(cell); }
};

// Follows one exit from the scan to the car's removal. The end point is one cell past the board,
// here row 4 of rows 0 to 3, while the mask and the score pop-up belong to the last real tile, row
// 3.
TEST_F(CarMovementTest, AnExitLastsOneStepPerCellToThePointPastTheEdgeAndShowsTheEdgeMaskOfTheLastTile) {
  Open(4, 4);
  engine::Handle<CarController> car = Place(PuzzleTemplates::kRedCar, {1, 0}, Direction::Down);
  // Despite its name the value works as seconds per cell: the four steps below take 0.4 s, so a
  // larger number makes a slower car.
  car->GetComponent<Movement>()->linearMovementSpeed = 0.1f;
  const int id = car->gameObject().GetInstanceID();
  GridFunctions::MarkAsMovable(level().board, {1, 0});
  eng.Step(kFrame);
  const double start = eng.time().time;
  Drive(Direction::Down);

  // It left its cell at once and holds the turn while it drives.
  EXPECT_FALSE(CarAt({1, 0}).IsValid());
  EXPECT_EQ(level().movingCars, std::vector<int>{id});
  EXPECT_EQ(car->movementDetails().lastEndPoint, Vec2Int(1, 4));
  EXPECT_EQ(car->carSpriteRenderer->maskInteraction(), engine::SpriteMaskInteraction::VisibleOutsideMask);
  engine::Handle<Tiles> last;
  ASSERT_TRUE(GridFunctions::TryGetTile(level().board, {1, 3}, last));
  ASSERT_TRUE(last->bottomMask.IsValid());
  EXPECT_TRUE(last->bottomMask->activeSelf());
  EXPECT_EQ(level().activeMask, std::vector<engine::ObjectHandle>{last->bottomMask});

  // Three empty cells and the step past the edge: 4 × 0.1 s.
  ASSERT_TRUE(eng.RunUntil([&] { return level().movingCars.empty(); }, 120));
  // The list is looked at between frames, so the measured time can be off by about a frame; the
  // tolerance is one and a half frames, 0.025 s.
  EXPECT_NEAR(eng.time().time - start, 0.4, 1.5 / 60);
  ASSERT_EQ(cars.scores, std::vector<int>{30});
  EXPECT_NEAR(cars.scorePlaces[0].y, WorldOf({1, 3}).y, 1e-4);
  EXPECT_EQ(cars.Count("CAR-OUT-GROUP"), 1);
  EXPECT_EQ(cars.Count("POINTS"), 1);
  // The turn is released before the object is gone: the list is already empty, and the handle
  // turns invalid with the next frame.
  eng.Step(kFrame);
  EXPECT_FALSE(car.IsValid());
}

// A hole counts as a way out just as the board's edge does. From row 0 the car ends on the hole in
// row 2, two steps or 0.2 s, and never reaches the tile in row 3. Mask and pop-up both use row 1.
TEST_F(CarMovementTest, AnExitThroughAHoleEndsAtTheHoleBehindTheTileBeforeIt) {
  Open(4, 4, {{2, 2}});
  engine::Handle<CarController> car = Place(PuzzleTemplates::kRedCar, {2, 0}, Direction::Down);
  car->GetComponent<Movement>()->linearMovementSpeed = 0.1f;
  GridFunctions::MarkAsMovable(level().board, {2, 0});
  const double start = eng.time().time;
  Drive(Direction::Down);
  EXPECT_EQ(car->movementDetails().lastEndPoint, Vec2Int(2, 2));
  engine::Handle<Tiles> before;
  ASSERT_TRUE(GridFunctions::TryGetTile(level().board, {2, 1}, before));
  ASSERT_TRUE(before->bottomMask.IsValid());
  EXPECT_TRUE(before->bottomMask->activeSelf());
  EXPECT_EQ(level().activeMask, std::vector<engine::ObjectHandle>{before->bottomMask});

  ASSERT_TRUE(eng.RunUntil([&] { return level().movingCars.empty(); }, 120));
  EXPECT_NEAR(eng.time().time - start, 0.2, 1.5 / 60);
  // The pop-up stands one cell back from where the car ended: on the tile before the hole.
  ASSERT_EQ(cars.scores.size(), 1u);
  EXPECT_NEAR(cars.scorePlaces[0].y, WorldOf({2, 1}).y, 1e-4);
}

// The end point in row 9 is made up so that the cell before it, row 8, has no tile on this board.
// No mask can then be shown, but the car must still join the moving cars.
TEST_F(CarMovementTest, ACarWithNoTileBeforeItsWayOutIsReportedAndDrivesOn) {
  Open(4, 4);
  engine::Handle<CarController> car = Place(PuzzleTemplates::kRedCar, {0, 0}, Direction::Down);
  car->SetMovementDetails({{0, 9}, {0, 3}, MovementCheckState::MovenmentType::moveToEnd});
  // The move is raised directly instead of through Drive, whose scan would work out movement
  // details of its own in place of those set by hand.
  EventBroker::CallMoveCars(Direction::Down);
  EXPECT_EQ(car->carSpriteRenderer->maskInteraction(), engine::SpriteMaskInteraction::None);
  EXPECT_TRUE(level().activeMask.empty());
  EXPECT_FALSE(level().movingCars.empty());
}

// The blue car fills row 3, so the red one stops in row 2. That single arrival raises the rest
// signal twice, while the special move and the counter trail come once; a listener on
// OnCarFristMove must therefore cope with two calls for an entering car.
TEST_F(CarMovementTest, AnEnteringCarStoppingBeforeABlockerRestsTwiceButFeedsTheGarageOnce) {
  Open(4, 4);
  Place(PuzzleTemplates::kBlueCar, {0, 3}, Direction::Down);  // at the edge: it stays and blocks
  engine::Handle<CarController> car = Place(PuzzleTemplates::kRedCar, {0, 0}, Direction::Down, true);
  EXPECT_EQ(cars.Count("CAR-IN"), 1);
  EXPECT_TRUE(car->carInIsPlaying);
  int rests = 0;
  int special = 0;
  car->OnCarFristMove.Connect([&] { ++rests; });
  car->OnSpecialMove.Connect([&] { ++special; });
  eng.Step(kFrame);

  Drive(Direction::Down);
  EXPECT_EQ(car->movementDetails().movenmentType, MovementCheckState::MovenmentType::moveTowardsObstacle);
  ASSERT_TRUE(eng.RunUntil([&] { return level().movingCars.empty(); }, 120));
  EXPECT_EQ(rests, 2);
  EXPECT_EQ(special, 1);
  EXPECT_EQ(cars.trails, 1);
  EXPECT_FALSE(car->carInIsPlaying);
  EXPECT_FALSE(car->isCurrentlyMoving);
  // An entering car's first move plays no drive-off sound.
  EXPECT_EQ(cars.Count("CAR-OUT-GROUP"), 0);
  EXPECT_EQ(CarAt({0, 2}), car);
  EXPECT_EQ(car->currentPositionInArray, Vec2Int(0, 2));
  // Column plus row times the number of columns, so lower rows draw in front: 0 + 2 × 4 = 8. The
  // order has to follow the car to its new cell.
  EXPECT_EQ(car->carSpriteRenderer->sortingOrder(), 0 + 2 * 4);
  EXPECT_NEAR(car->transform().position().y, WorldOf({0, 2}).y, 1e-4);
  // Single bits are tested here because the masks were not cleared beforehand and may hold other
  // lines as well.
  EXPECT_TRUE(level().board.matchingXs & GridFunctions::LineBit(0));
  EXPECT_TRUE(level().board.matchingYs & GridFunctions::LineBit(2));

  // The next rest is an ordinary one.
  Drive(Direction::Down);
  // The car is still blocked, so this sweep moves it nowhere and adds one rest, 2 + 1 = 3. The
  // trail count stays at 1, since the trail belongs to the entering move.
  EXPECT_EQ(rests, 3);
  EXPECT_EQ(cars.trails, 1);
}

// Code that handles OnFunctionalGrid must not look the car up through its cell: at that moment the
// cell is still empty, and the car is entered there afterwards. Such an arrival raises no special
// move.
TEST_F(CarMovementTest, ACarArrivingOnAFunctionalCellHandsItselfToTheCellBeforeTakingTheCell) {
  Open(4, 4);
  engine::Object& arrow = eng.CreateObject("Arrow cell");
  auto& grid = arrow.AddComponent<BaseFunctionalGrid>();
  // The functional grid is attached to the cell by hand; the scan then picks
  // moveTowardsFunctionalGrid and ends the way there, although row 3 below is free.
  GridFunctions::GetCell(level().board, {3, 2})->functionalGrid = engine::MakeHandle(&grid);
  engine::Handle<CarController> car = Place(PuzzleTemplates::kRedCar, {3, 0}, Direction::Down);
  GridFunctions::MarkAsMovable(level().board, {3, 0});
  int special = 0;
  car->OnSpecialMove.Connect([&] { ++special; });
  struct Seen {
    int grid = 0, car = 0;
    // Starts as true, so the check fails as well if the event never comes.
    bool inCell = true;
  } seen;
  auto* self = this;
  struct Listener {
    Seen* seen;
    CarMovementTest* test;
    void On(int gridId, int carId, const engine::Handle<CarController>&, const engine::Handle<CarMovement>&) {
      seen->grid = gridId;
      seen->car = carId;
      // Read inside the callback, because once the drive is over the car is in the cell and the
      // order can no longer be seen.
      seen->inCell = test->CarAtPublic({3, 2}).IsValid();
    }
  } listener{&seen, self};
  EventBroker::OnFunctionalGrid.Subscribe(&listener, &Listener::On);

  Drive(Direction::Down);
  EXPECT_EQ(car->movementDetails().movenmentType, MovementCheckState::MovenmentType::moveTowardsFunctionalGrid);
  ASSERT_TRUE(eng.RunUntil([&] { return level().movingCars.empty(); }, 120));
  EXPECT_EQ(seen.grid, arrow.GetInstanceID());
  EXPECT_EQ(seen.car, car->gameObject().GetInstanceID());
  EXPECT_FALSE(seen.inCell);
  EXPECT_EQ(special, 0);
  EXPECT_EQ(CarAt({3, 2}), car);
  EventBroker::OnFunctionalGrid.Unsubscribe(&listener, &Listener::On);
}

// Each case sends 40 cars, since an ordinary exit brings a reaction just some of the time: at
// least one and fewer than 20 are expected. The other three cases each change one condition and
// must give none at all.
TEST_F(CarMovementTest, AHappyReactionComesOnlyWithAnOrdinaryCarLeavingWhileNoBubbleIsUp) {
  struct Case {
    const char* name;
    bool entering;
    bool bubbleUp;
    bool leaves;
    bool anyReaction;
  };
  const Case cases[] = {
      {"an ordinary exit", false, false, true, true},
      {"a bubble already up", false, true, true, false},
      {"an entering car's first move", true, false, true, false},
      {"a move that ends on the board", false, false, false, false},
  };
  Open(4, 4);
  struct Reactions {
    int happy = 0;
    void On(const bus::TransformRef&, Ulvren::EmojiType emoji, engine::Color background, Ulvren::EmojiBackgroundType) {
      // Happy bubbles with this background opacity are the ones counted; other reactions on the
      // bus are passed over.
      if (emoji == Ulvren::EmojiType::Happy && background.a == 0.8f) ++happy;
    }
  } reactions;
  EventBroker::OnShowReactionsAtLocation.Subscribe(&reactions, &Reactions::On);
  using Type = MovementCheckState::MovenmentType;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reactions.happy = 0;
    cars.sounds.clear();
    // One entry stands for a bubble on screen. It is set again for each case so that nothing
    // carries over from the one before.
    level().activeReactions = c.bubbleUp ? std::vector<int>{1} : std::vector<int>{};
    for (int i = 0; i < 40; ++i) {
      const int x = i % 4;
      engine::Handle<CarController> car = Place(PuzzleTemplates::kRedCar, {x, 0}, Direction::Down, c.entering);
      if (c.leaves)
        car->SetMovementDetails({{x, 4}, {0, 4}, Type::moveToEnd});
      else
        car->SetMovementDetails({{x, 4}, {0, 1}, Type::moveTowardsObstacle});
      EventBroker::CallMoveCars(Direction::Down);
      ASSERT_TRUE(eng.RunUntil([&] { return level().movingCars.empty(); }, 120));
      // A car that left is already gone, while one that stayed must be released, or it would still
      // be on the board when its column comes round again four cars later.
      if (car.IsValid()) eng.assets().ReleaseInstance(car->gameObject().handle());
      eng.StepFrames(2);
    }
    EXPECT_EQ(reactions.happy > 0, c.anyReaction) << reactions.happy;
    EXPECT_LT(reactions.happy, 20);
    // The praise sound goes with the bubble, so the two counts must match in each case, zero
    // included.
    EXPECT_EQ(cars.Count("POSITIVE-GROUP"), reactions.happy);
  }
  EventBroker::OnShowReactionsAtLocation.Unsubscribe(&reactions, &Reactions::On);
}

// The car is released in the middle of its exit. One frame later its id is out of the list, and
// after another the transition state has ended. The turn loop must then still reach its wait
// state, and the unfinished exit scores nothing.
TEST_F(CarMovementTest, ACarDestroyedWhileItDrivesLetsTheTurnGoOn) {
  Open(4, 4);
  engine::Handle<CarController> car = Place(PuzzleTemplates::kRedCar, {1, 0}, Direction::Down, true);
  eng.Step(kFrame);
  level().GoToState(&level().MovementCheckState, nullptr);
  eng.Step(kFrame);  // the Down sweep starts the exit
  ASSERT_EQ(level().currentState, &level().transitionState);
  ASSERT_EQ(level().movingCars.size(), 1u);
  eng.assets().ReleaseInstance(car->gameObject().handle());
  eng.Step(kFrame);
  EXPECT_TRUE(level().movingCars.empty());
  eng.Step(kFrame);
  EXPECT_NE(level().currentState, &level().transitionState);
  EXPECT_TRUE(SweepToWait());
  EXPECT_TRUE(cars.scores.empty());
}

// One turn holds a stop, an exit and a removal. The entering car slides down column 2 from row 0
// and stops in row 2 above the blue, completing three reds in a row.
TEST_F(CarMovementTest, WholeSweepsSlideStopAndTakeCarsOutThenRemoveTheRunThatFormedAndWait) {
  Open(4, 4);
  // Row 2 waits for a third red car; the blues at the bottom edge stay and hold up the cars above.
  Place(PuzzleTemplates::kRedCar, {0, 2}, Direction::Left);
  Place(PuzzleTemplates::kRedCar, {1, 2}, Direction::Down);
  Place(PuzzleTemplates::kBlueCar, {1, 3}, Direction::Down);
  Place(PuzzleTemplates::kBlueCar, {2, 3}, Direction::Down);
  // Its way to the right is blocked by the entering car in {2, 0} until that car has slid down.
  engine::Handle<CarController> leaver = Place(PuzzleTemplates::kYellowCar, {1, 0}, Direction::Right);
  engine::Handle<CarController> entering = Place(PuzzleTemplates::kRedCar, {2, 0}, Direction::Down, true);
  eng.Step(kFrame);

  ASSERT_TRUE(SweepToWait());
  // The entering car slid to row 2, the yellow car left through the right edge, the run went.
  EXPECT_FALSE(leaver.IsValid());
  EXPECT_FALSE(entering.IsValid());
  for (int x = 0; x < 3; ++x) EXPECT_FALSE(CarAt({x, 2}).IsValid()) << x;
  EXPECT_TRUE(CarAt({1, 3}).IsValid());
  EXPECT_TRUE(CarAt({2, 3}).IsValid());
  // The order shows the turn's sequence: 30 for the exit comes before 150 for the run of three.
  EXPECT_EQ(cars.scores, (std::vector<int>{30, 150}));
  EXPECT_EQ(cars.trails, 1);
  EXPECT_EQ(ColorFunctions::GetColorCount(level().board, Ulvren::CarColor::Red), 0);
  EXPECT_EQ(ColorFunctions::GetColorCount(level().board, Ulvren::CarColor::Blue), 2);
  EXPECT_TRUE(level().movingCars.empty());
  EXPECT_TRUE(level().activeVFX.empty());
  // The edge mask the yellow car used is off again.
  for (const engine::ObjectHandle& mask : level().activeMask)
    if (mask.IsValid()) {
      EXPECT_FALSE(mask->activeSelf());
    }
}

// Once the three reds go, the two blues above fall three rows, from 0 and 1 to 3 and 4. The lower
// one completes row 4 with the two waiting there, and after that run the upper one drops from row
// 3 to row 4 and is left over.
TEST_F(CarMovementTest, CarsFallingIntoTheGapOfARunFormTheNextRunInTheSameTurn) {
  Open(3, 6);
  // Column 0 from the top: two blues over three reds over a yellow; row 4 holds two more blues.
  Place(PuzzleTemplates::kBlueCar, {0, 0}, Direction::Down);
  Place(PuzzleTemplates::kBlueCar, {0, 1}, Direction::Down);
  for (int y = 2; y <= 4; ++y) Place(PuzzleTemplates::kRedCar, {0, y}, Direction::Down);
  Place(PuzzleTemplates::kYellowCar, {0, 5}, Direction::Down);
  Place(PuzzleTemplates::kBlueCar, {1, 4}, Direction::Down);
  Place(PuzzleTemplates::kBlueCar, {2, 4}, Direction::Down);
  // The bottom row carries the blues of row 4 and, as yellow, green, yellow, forms no run itself.
  Place(PuzzleTemplates::kGreenCar, {1, 5}, Direction::Down);
  Place(PuzzleTemplates::kYellowCar, {2, 5}, Direction::Down);
  for (int x = 0; x < 3; ++x) GridFunctions::MarkAsMovable(level().board, {x, 0});
  eng.Step(kFrame);

  ASSERT_TRUE(SweepToWait());
  // The red column scores first; the blues that fell in make a row with the two waiting ones.
  EXPECT_EQ(cars.scores, (std::vector<int>{150, 300}));
  EXPECT_EQ(cars.Count("KOOBBOOD-GROUP"), 1);  // two chained passes, praised at the turn start
  EXPECT_EQ(CarAt({0, 4})->Color.colorEnum, Ulvren::CarColor::Blue);
  for (int y = 0; y < 4; ++y) EXPECT_FALSE(CarAt({0, y}).IsValid()) << y;
  EXPECT_FALSE(CarAt({1, 4}).IsValid());
  EXPECT_FALSE(CarAt({2, 4}).IsValid());
  // Four blues were placed and three went with the run.
  EXPECT_EQ(ColorFunctions::GetColorCount(level().board, Ulvren::CarColor::Blue), 1);
}

}  // namespace
