// Arrow, lock and sleeper cells: each takes its place, acts only on the raise addressed to it and
// does to the car what its kind does.

#include "puzzle/BoardPieceFixture.h"
#include "puzzle/cells/ArrowScript.h"
#include "puzzle/cells/LockGrid.h"
#include "puzzle/cells/SleeperGrid.h"
#include "puzzle/states/MovementCheckState.h"

#include <memory>

namespace {

using engine::Vec2Int;
using State = GridGameObjects::CarState;

// Each test places a cell and a car, raises the event by hand and reads the outcome from the car,
// the level, the log and the count of special moves. No car drives onto a cell here, so what is
// checked is the cell's answer alone.
class FunctionalCells : public BoardPieceFixture {
 protected:
  // The cell's object id is the address; the car's id and handle are what the raise carries. The
  // car need not stand on the cell: a later test locks a car on (4, 4) through a cell on (1, 0).
  void Arrive(const BaseFunctionalGrid& cell, CarController& car) {
    EventBroker::CallOnFunctionalGrid(cell.gameObject().GetInstanceID(), car.gameObject().GetInstanceID(),
                                      engine::MakeHandle(&car), {});
  }
};

TEST_F(FunctionalCells, AnArrowShowsItsDirectionAndTakesItsCell) {
  struct Case {
    BoardDirection direction;
    std::string sprite;
    bool mirrored;
  };
  // Right has no picture of its own: it takes the right-to-left one and mirrors it. The bend's
  // empty name marks the row in which neither picture nor mirroring may change.
  const Case cases[] = {{BoardDirection::Down, "Arrow_TopToBottom", false},
                        {BoardDirection::Left, "Arrow_RightToLeft", false},
                        {BoardDirection::Top, "Arrow_BottomToTop", false},
                        {BoardDirection::Right, "Arrow_RightToLeft", true},
                        {BoardDirection::topToRight, "", false}};  // a track bend: the picture stays
  int x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    engine::Object& o = eng.CreateObject("Arrow");
    auto& picture = o.AddComponent<engine::SpriteRenderer>();
    // Starts the flip at the opposite of the expected value, so a pass proves that the arrow wrote
    // it. In the bend row the same start value has to survive.
    picture.SetFlipX(!c.mirrored);
    auto& arrow = o.AddComponent<ArrowScript>();
    arrow.topToBottomSprite = engine::Sprite::Make("Arrow_TopToBottom", {128, 128});
    arrow.rightToLeftSprite = engine::Sprite::Make("Arrow_RightToLeft", {128, 128});
    arrow.bottomToTopSprite = engine::Sprite::Make("Arrow_BottomToTop", {128, 128});
    // The raise picks the picture, so the three sprites must be assigned before it. Earlier arrows
    // stay alive through the loop; the id keeps this raise from them, and x gives each arrow its
    // own cell, from (0, 1) to (4, 1).
    EventBroker::CallOnSetDefaultValuesOnLoad(o.GetInstanceID(), c.direction, Vec2Int(x, 1), 11);
    EXPECT_EQ(arrow.Direction, c.direction);
    EXPECT_EQ(arrow.posInArray, Vec2Int(x, 1));
    if (c.sprite.empty()) {
      EXPECT_EQ(picture.sprite(), nullptr);
      EXPECT_EQ(picture.flipX(), !c.mirrored);
    } else {
      ASSERT_NE(picture.sprite(), nullptr);
      EXPECT_EQ(picture.sprite()->name, c.sprite);
      EXPECT_EQ(picture.flipX(), c.mirrored);
    }
    // Order and slot are checked outside the branch because a bend arrow takes them too, although
    // its picture stays empty.
    EXPECT_EQ(picture.sortingOrder(), 11);
    EXPECT_EQ(At(x, 1).functionalGrid.Get(), &arrow);
    ++x;
  }
}

TEST_F(FunctionalCells, AnArrowTurnsTheCarAndTheSweepGoesOnInItsDirection) {
  auto& arrow = Place<ArrowScript>({2, 3}, BoardDirection::Left);
  arrow.functionSoundName = "TAP";
  // The last two arguments give the car a lock and a sleep mark; this car has neither.
  CarController& car = Car({2, 3}, BoardDirection::Down, false, false);
  level->MovementCheckState.currentDirection = BoardDirection::Top;  // the sweep had moved on
  // With both masks at zero and the direction at Top, the values expected after the arrival can
  // come only from the arrow.
  level->board.movableXs = level->board.movableYs = 0;
  log.lines.clear();

  Arrive(arrow, car);
  EXPECT_EQ(car.currentDirection, BoardDirection::Left);
  EXPECT_EQ(car.movingAxis, engine::Vec3(-1, 0, 0));
  EXPECT_EQ(car.carState, State::None);
  EXPECT_EQ(level->MovementCheckState.currentDirection, BoardDirection::Left);
  // Only the column and the row of the car's cell (2, 3) are marked, which is what the next scan
  // needs to find the turned car.
  EXPECT_EQ(level->board.movableXs, GridFunctions::LineBit(2));
  EXPECT_EQ(level->board.movableYs, GridFunctions::LineBit(3));
  EXPECT_EQ(log.lines, std::vector<std::string>{"sound TAP"});
  EXPECT_EQ(specialMoves, 0);  // a special car on an arrow only turns

  // The next look of the sweep, to the left along row 3, drives the car on off the board.
  MovementCheckState::ScanDirection(level->board, BoardDirection::Left);
  // From column 2 the car covers two cells to column 0, the last one on the board. The end point
  // goes one step further, to column -1, so the two values differ by one cell on purpose.
  EXPECT_EQ(car.movementDetails().deltaMovement, Vec2Int(-2, 0));
  EXPECT_EQ(car.movementDetails().lastEndPoint, Vec2Int(-1, 3));
  EXPECT_EQ(car.movementDetails().movenmentType, MovementCheckState::MovenmentType::moveToEnd);
}

TEST_F(FunctionalCells, ACarStoppingShortOfAnArrowIsSentOntoItFirst) {
  Place<ArrowScript>({2, 4}, BoardDirection::Right);
  CarController& car = Car({2, 1}, BoardDirection::Down, false, false);
  // No arrow has acted yet in this test, so the car's cell is marked by hand before the scan.
  GridFunctions::MarkAsMovable(level->board, {2, 1});
  MovementCheckState::ScanDirection(level->board, BoardDirection::Down);
  // Down is the direction of growing y: 1 + 3 = 4 is the arrow's own row, so the move ends on the
  // arrow and not in front of it. The movement type tells this stop from a drive to the end.
  EXPECT_EQ(car.movementDetails().deltaMovement, Vec2Int(0, 3));
  EXPECT_EQ(car.movementDetails().movenmentType, MovementCheckState::MovenmentType::moveTowardsFunctionalGrid);
}

TEST_F(FunctionalCells, LockAndSleeperCellsTakeTheirCellButKeepTheirOwnSortingOrder) {
  const BaseFunctionalGrid* cells[] = {&Place<LockGrid>({0, 2}, BoardDirection::Left, 11),
                                       &Place<SleeperGrid>({1, 2}, BoardDirection::Right, 12)};
  for (const BaseFunctionalGrid* cell : cells) {
    EXPECT_EQ(At(cell->posInArray.x, cell->posInArray.y).functionalGrid.Get(), cell);
    // The raises carried 11 and 12, yet the renderers stay at 0, unlike an arrow, which takes the
    // order it is given.
    EXPECT_EQ(cell->spriteRenderer->sortingOrder(), 0);
  }
  EXPECT_EQ(cells[1]->posInArray, Vec2Int(1, 2));
}

TEST_F(FunctionalCells, ALockCellLocksACarWithOneLockWhateverItHadBefore) {
  struct Case {
    const char* name;
    bool withLock;
    State before;
    int locksBefore;
    State after;
    int locksAfter;
  };
  // The second row shows that the cell overwrites: Locked and Sleeping together become Locked
  // alone, and 3 locks become 1, not 4. The third row is a car that has no lock object to show, so
  // it stays free.
  const Case cases[] = {
      {"free car", true, State::None, 0, State::Locked, 1},
      {"car with locks", true, State::Locked | State::Sleeping, 3, State::Locked, 1},
      {"car without a lock", false, State::None, 0, State::None, 0},
  };
  int x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.lines.clear();
    specialMoves = 0;
    auto& cell = Place<LockGrid>({x, 0});
    cell.functionSoundName = "CLICK-1";
    CarController& car = Car({x, 0}, BoardDirection::Down, c.withLock, false);
    car.carState = c.before;
    car.numberOfLocks = c.locksBefore;
    // Cleared again after the setup, so that the exact comparison below sees only what the arrival
    // raises.
    log.lines.clear();
    Arrive(cell, car);
    EXPECT_EQ(car.carState, c.after);
    EXPECT_EQ(car.numberOfLocks, c.locksAfter);
    // This line is expected for the car without a lock as well: the cell reports that it is done
    // even when it changed nothing. Only the sound depends on the lock.
    const std::string executed = fmt::format("executed {}", car.gameObject().GetInstanceID());
    if (c.withLock) {
      EXPECT_TRUE(car.carLock->activeSelf());
      EXPECT_TRUE(car.carLockAnimator->IsTriggerSet("Enter"));
      EXPECT_EQ(car.carLockAnimator->GetInteger("lockNum"), 1);
      EXPECT_EQ(log.lines, (std::vector<std::string>{"sound CLICK-1", executed}));
    } else {
      EXPECT_EQ(log.lines, std::vector<std::string>{executed});
    }
    EXPECT_EQ(specialMoves, 1);  // a special car stopping here performs its move
    ++x;
  }
}

TEST_F(FunctionalCells, ASleeperCellPutsACarWithASleepMarkToSleepAndPlacesTheMark) {
  for (bool withMark : {true, false}) {
    SCOPED_TRACE(withMark);
    specialMoves = 0;
    // The two rounds use different cells, (3, 2) and (1, 2), so the second sleeper doesn't meet
    // the slot of the first.
    const Vec2Int at(withMark ? 3 : 1, 2);
    auto& cell = Place<SleeperGrid>(at);
    cell.functionSoundName = "CLICK-2";
    CarController& car = Car(at, BoardDirection::Right, false, withMark);
    car.carState = State::None;
    log.lines.clear();
    // These three lists run in parallel: index 0 in each describes the same raise, so they are
    // cleared together.
    log.generic.clear();
    log.genericCells.clear();
    log.genericOrders.clear();
    Arrive(cell, car);
    const std::string executed = fmt::format("executed {}", car.gameObject().GetInstanceID());
    if (withMark) {
      EXPECT_EQ(car.carState, State::Sleeping);
      EXPECT_TRUE(car.sleeping->activeSelf());
      ASSERT_EQ(log.generic.size(), 1u);
      EXPECT_EQ(log.generic[0], car.sleeping->GetInstanceID());
      EXPECT_EQ(log.genericCells[0], at);
      // The mark's sorting order counts the cells row by row: on (3, 2) it is 3 + 2 * kColumns.
      EXPECT_EQ(log.genericOrders[0], at.x + at.y * kColumns);
      EXPECT_EQ(log.lines, (std::vector<std::string>{"sound CLICK-2", "defaults 2", executed}));
    } else {
      EXPECT_EQ(car.carState, State::None);
      EXPECT_EQ(log.lines, std::vector<std::string>{executed});
    }
    EXPECT_EQ(specialMoves, 1);
  }
}

TEST_F(FunctionalCells, OnlyTheAddressedCellActs) {
  auto& arrow = Place<ArrowScript>({0, 0}, BoardDirection::Left);
  auto& lock = Place<LockGrid>({1, 0});
  auto& sleeper = Place<SleeperGrid>({2, 0});
  // The car has both a lock and a sleep mark, so a lock or sleeper cell that answered a foreign
  // raise would show in its state.
  CarController& car = Car({4, 4}, BoardDirection::Down, true, true);
  log.lines.clear();
  // Addressed to the car's own id, which belongs to none of the three cells.
  EventBroker::CallOnFunctionalGrid(car.gameObject().GetInstanceID(), car.gameObject().GetInstanceID(),
                                    engine::MakeHandle(&car), {});
  EXPECT_EQ(car.currentDirection, BoardDirection::Down);
  EXPECT_EQ(car.carState, State::None);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(specialMoves, 0);

  // A car that is already gone is not touched.
  Arrive(lock, car);
  EXPECT_EQ(car.carState, State::Locked);
  // An empty handle reaches cells that are the right address, so they must check the car before
  // they use it. The earlier car has to stay as the lock left it.
  EventBroker::CallOnFunctionalGrid(sleeper.gameObject().GetInstanceID(), 0, {}, {});
  EventBroker::CallOnFunctionalGrid(arrow.gameObject().GetInstanceID(), 0, {}, {});
  EXPECT_EQ(car.carState, State::Locked);
}

TEST_F(FunctionalCells, ADestroyedCellLeavesItsSlotAndHearsNoMore) {
  auto& lock = Place<LockGrid>({1, 1});
  // Read before the destruction, because the raise below still needs the address when the cell is
  // gone.
  const int id = lock.gameObject().GetInstanceID();
  CarController& car = Car({1, 1}, BoardDirection::Down, true, false);
  eng.Destroy(&lock.gameObject());
  eng.Step(kFrame);
  EXPECT_FALSE(At(1, 1).functionalGrid.empty());  // the slot still names it, as a gone object
  EXPECT_FALSE(At(1, 1).functionalGrid.IsValid());
  // The car has a lock and would end up Locked if the destroyed cell were still subscribed.
  EventBroker::CallOnFunctionalGrid(id, car.gameObject().GetInstanceID(), engine::MakeHandle(&car), {});
  EXPECT_EQ(car.carState, State::None);
}

}  // namespace
