// The roller: one roll per turn, turning round at holes, edges and obstacles, crushing the car in
// the cell it rolls into, and holding the turn loop while it rolls.

#include "puzzle/SpecialCarBoard.h"
#include "puzzle/car/RollerCar.h"

namespace {

// Places a roller on a 5 by 5 board, raises the move event that starts a roll, and checks both the
// roller and the level manager while the roll runs and after it ends. The grid has to exist before
// a roller is added, because the defaults event enters the roller into its cell. A move changes
// the roller's cell at once; stepping the engine then plays the roll out, and until it ends the
// manager keeps an effect entry and the roller's id.
class RollerCarTest : public SpecialCarBoard {
 protected:
  RollerCarTest() { MakeBoard(5, 5); }

  // The defaults event goes out last, once the component is there to receive it; that event gives
  // the roller its cell, direction and sorting order 7.
  engine::Handle<RollerCar> AddRoller(Vec2Int cell, Direction direction) {
    engine::Object& object = Track(eng.CreateObject(PuzzleTemplates::kRollerCar));
    object.transform().SetPosition(World(cell));
    object.AddComponent<engine::SpriteRenderer>();
    auto& roller = object.AddComponent<RollerCar>();
    // At this setting a roll is still running after 0.2 s and over by 0.4 s, as the hold test
    // checks, so the 0.5 s stepped by Turn covers a whole roll.
    roller.speed = 0.3f;
    EventBroker::CallOnSetDefaultValuesOnLoad(object.GetInstanceID(), direction, cell, 7);
    return engine::MakeHandle(&roller);
  }
  // One player turn: the wait state raises the roll; the roll runs to its end.
  void Turn() {
    EventBroker::CallOnRollerCarMove();
    StepSeconds(0.5);
  }
};

TEST_F(RollerCarTest, TakesItsPlaceAndLooksFromItsDefaults) {
  auto roller = AddRoller({1, 2}, Direction::Right);
  EXPECT_EQ(Cell({1, 2}).obstacle.As<RollerCar>(), roller);
  EXPECT_EQ(roller->movingAxis, Vec2Int(1, 0));
  EXPECT_TRUE(roller->spriteRenderer->flipX());
  EXPECT_EQ(roller->spriteRenderer->sortingOrder(), 7);
  // It takes one set of defaults only.
  EventBroker::CallOnSetDefaultValuesOnLoad(0, Direction::Down, Vec2Int(3, 3), 1);
  EXPECT_EQ(roller->positionInArray, Vec2Int(1, 2));
}

TEST_F(RollerCarTest, TurnsRoundWhereItCannotRoll) {
  enum class Block { Edge, Hole, Cone, Wreck, Roller };
  const std::pair<const char*, Block> cases[] = {{"the board edge", Block::Edge}, {"a hole", Block::Hole},
                                                 {"a cone", Block::Cone}, {"a wrecked car", Block::Wreck},
                                                 {"another roller", Block::Roller}};
  for (const auto& [name, block] : cases) {
    SCOPED_TRACE(name);
    // Laying a new board destroys the tracked pieces of the previous case. The move event carries
    // no id, so an old roller left alive could answer it too.
    MakeBoard(5, 5);
    // The edge case starts on the last column, x = 4; the others start at x = 3 with the block
    // right beside them at (4, 2).
    const Vec2Int start = block == Block::Edge ? Vec2Int(4, 2) : Vec2Int(3, 2);
    auto roller = AddRoller(start, Direction::Right);
    if (block == Block::Hole) Hole({4, 2});
    if (block == Block::Cone) AddObstacle({4, 2}, true);
    if (block == Block::Wreck) AddObstacle({4, 2}, false);
    if (block == Block::Roller) AddRoller({4, 2}, Direction::Right);  // turns round at the edge itself
    EventBroker::CallOnRollerCarMove();
    // A blocked roller spends its turn on turning: it keeps its cell, flips direction and axis,
    // and leaves no effect behind that would hold the turn loop.
    EXPECT_EQ(roller->positionInArray, start);
    EXPECT_EQ(roller->currentDirection, Direction::Left);
    EXPECT_EQ(roller->movingAxis, Vec2Int(-1, 0));
    EXPECT_FALSE(roller->spriteRenderer->flipX());
    EXPECT_FALSE(roller->isRolling());
    EXPECT_TRUE(manager->activeVFX.empty()) << (manager->activeVFX.empty() ? "" : manager->activeVFX.front());
    // The next turn rolls it one cell back.
    Turn();
    // From x = 4 the roller is now at 3, from x = 3 at 2, and the grid cell must agree with the
    // roller's own position.
    EXPECT_EQ(roller->positionInArray, Vec2Int(start.x - 1, start.y));
    EXPECT_EQ(Cell({start.x - 1, start.y}).obstacle.As<RollerCar>(), roller);
  }
}

TEST_F(RollerCarTest, ARollFreesTheOldCellAndHoldsTheTurnUntilItEnds) {
  auto roller = AddRoller({2, 1}, Direction::Down);
  // Starting from the wait state lets the checks below show that the roll itself moves the manager
  // into the transition state.
  manager->GoToState(&manager->waitForInputState, nullptr);
  // Cleared so that the bits read afterwards come from this roll alone.
  board().movableXs = board().movableYs = 0;
  EventBroker::CallOnRollerCarMove();

  EXPECT_TRUE(Cell({2, 1}).obstacle.empty() || !Cell({2, 1}).obstacle.IsValid());
  EXPECT_EQ(Cell({2, 2}).obstacle.As<RollerCar>(), roller);
  // The marked lines are those of the cell just left, (2, 1): column 2 and row 1, not the new row
  // 2.
  EXPECT_EQ(board().movableXs, GridFunctions::LineBit(2));
  EXPECT_EQ(board().movableYs, GridFunctions::LineBit(1));
  // For cell (2, 2) on a board five wide this is 13, so the order is worked out again from the new
  // cell and no longer the 7 it was loaded with.
  EXPECT_EQ(roller->spriteRenderer->sortingOrder(), 2 + 2 * 5 + 1);
  EXPECT_EQ(Count("RollerCar"), 1);
  EXPECT_EQ(manager->movingCars, std::vector<int>{roller->gameObject().GetInstanceID()});
  EXPECT_EQ(manager->currentState, &manager->transitionState);

  StepSeconds(0.2);
  EXPECT_EQ(manager->currentState, &manager->transitionState);  // still rolling
  StepSeconds(0.2);
  EXPECT_EQ(Count("RollerCar"), 0);
  EXPECT_TRUE(manager->movingCars.empty());
  EXPECT_NE(manager->currentState, &manager->transitionState);
  EXPECT_EQ(roller->transform().position().x, World({2, 2}).x);
  EXPECT_FLOAT_EQ(roller->transform().position().y, World({2, 2}).y);
}

TEST_F(RollerCarTest, CrushesTheCarInTheCellItRollsIntoWhateverItsState) {
  auto roller = AddRoller({0, 0}, Direction::Right);
  auto locked = AddCar({1, 0}, CarColor::Red, Direction::Down, CarState::Locked);
  auto none = AddCar({2, 0}, CarColor::None);
  EventBroker::CallOnRollerCarMove();
  // The car leaves its cell on the event itself, before any frame is stepped; being locked does
  // not protect it.
  EXPECT_FALSE(HasCar({1, 0}));
  EXPECT_TRUE(Removed(locked->gameObject()));
  // The crush effect plays first, with the movement check queued to follow it.
  EXPECT_EQ(manager->currentState, &manager->vfxState);
  EXPECT_EQ(manager->nextState, &manager->MovementCheckState);
  StepSeconds(0.5);
  // The roll covered one cell only, so the colourless car two cells away survives until the next
  // turn.
  EXPECT_TRUE(HasCar({2, 0}));
  Turn();
  EXPECT_TRUE(Removed(none->gameObject()));
}

TEST_F(RollerCarTest, CrushesOneCellPerTurnDownALine) {
  auto roller = AddRoller({0, 0}, Direction::Down);
  std::vector<engine::Handle<CarController>> cars;
  for (int row = 1; row < 5; ++row) cars.push_back(AddCar({0, row}, CarColor::Blue, Direction::Left));
  for (int turn = 1; turn <= 4; ++turn) {
    SCOPED_TRACE(turn);
    Turn();
    // After turn n the roller is in row n with n cars destroyed, and the cars below it are
    // untouched.
    EXPECT_EQ(roller->positionInArray, Vec2Int(0, turn));
    EXPECT_EQ(destroyAnimations.size(), static_cast<size_t>(turn));
    for (int row = turn + 1; row < 5; ++row) EXPECT_TRUE(HasCar({0, row})) << row;
  }
  // At the bottom edge it turns round.
  Turn();
  EXPECT_EQ(roller->positionInArray, Vec2Int(0, 4));
  EXPECT_EQ(roller->currentDirection, Direction::Top);
}

}  // namespace

namespace {

TEST_F(RollerCarTest, ARollerRemovedMidRollLetsGoOfTheTurnOnce) {
  auto roller = AddRoller({0, 0}, Direction::Down);
  // This second entry shows whether the removed roller gives back just its own: the count must go
  // from 2 to 1, and a double release would leave 0.
  manager->OnEffectStart("RollerCar");  // another roller on its way
  EventBroker::CallOnRollerCarMove();
  EXPECT_EQ(Count("RollerCar"), 2);
  eng.Destroy(&roller->gameObject());
  // Long enough to pass the moment the roll would have ended, so a late second release would show
  // up.
  StepSeconds(0.5);
  EXPECT_EQ(Count("RollerCar"), 1);
  EXPECT_TRUE(manager->movingCars.empty());
}

}  // namespace

namespace {

// A clear-the-board level can be won at the turn start the roller rolls in: the roll's end must
// not start the sweep again under the finished level.
struct Outros {
  std::vector<std::string> triggers;
  void On(const std::string& trigger) { triggers.push_back(trigger); }
};

TEST_F(RollerCarTest, ALevelWonWhileTheRollerRollsStaysFinished) {
  Outros outros;
  // The listener is a local that dies before the fixture resets the bus, hence the unsubscribe at
  // the end of the test.
  EventBroker::ShowLevelIntroAndOutro.Subscribe(&outros, &Outros::On);
  auto roller = AddRoller({0, 0}, Direction::Down);
  manager->currentLevelObjective = Ulvren::LevelData::Objective::ClearTheBoard;
  manager->availableCarsList.clear();
  manager->timesInWaitForInputEnter = 0;
  // Entering the wait state both starts the roll and, with nothing left to clear, wins the level,
  // so the finish state is reached while the roller is still moving.
  manager->GoToState(&manager->waitForInputState, nullptr);
  EXPECT_EQ(roller->positionInArray, Vec2Int(0, 1));
  ASSERT_EQ(manager->currentState, &manager->finishState);

  StepSeconds(0.5);
  EXPECT_FALSE(roller->isRolling());
  EXPECT_EQ(Count("RollerCar"), 0);
  EXPECT_TRUE(manager->movingCars.empty());
  EXPECT_EQ(manager->currentState, &manager->finishState);
  EXPECT_EQ(outros.triggers, std::vector<std::string>{"Win"});  // won once
  EventBroker::ShowLevelIntroAndOutro.Unsubscribe(&outros, &Outros::On);
}

}  // namespace
