// The shipped levels of arrows, snow, lock and sleeper cells, ambulances with a helipad, and
// grass, each played from its first tap to a win, frame by frame.

#include "puzzle/LevelFixture.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/objectives/Helipad.h"

#include <functional>

#include <ostream>

namespace {

using engine::Vec2Int;

struct PlayedLevel {
  int index;
  std::vector<Vec2Int> taps;  // start points, in order
  int objectivesDone;         // first-kind objectives counted at the win
  int secondObjectivesDone;
  // What else the win leaves on the board.
  std::function<void(const BoardState&, const BoardBusLog&)> board;
  friend std::ostream& operator<<(std::ostream& out, const PlayedLevel& level) {
    return out << "level " << level.index;
  }
};

class CellLevels : public LevelFixture, public ::testing::WithParamInterface<PlayedLevel> {
 protected:
  CellLevels() { realScreen = true; }
};

TEST_P(CellLevels, IsWonWithItsTaps) {
  const PlayedLevel& played = GetParam();
  auto record = ShippedLevel(played.index);
  ASSERT_NE(record, nullptr);
  Play(record, played.index);
  // A teaching level waits in the tutorial's wait state while it has steps left.
  const auto waiting = [&] { return level().currentState == &level().waitForInputState || level().currentState == &level().tutorialWaitForInputState; };
  ASSERT_TRUE(eng.RunUntil(waiting, 15 * 60));
  const int moves = level().carLimit;

  for (size_t turn = 0; turn < played.taps.size(); ++turn) {
    SCOPED_TRACE(fmt::format("tap {} at {},{}", turn + 1, played.taps[turn].x, played.taps[turn].y));
    ASSERT_TRUE(waiting());
    FollowTutorialButtons();
    Tap(played.taps[turn]);
    ASSERT_TRUE(eng.RunUntil([&] { return !waiting(); }, 5 * 60));
    ASSERT_TRUE(eng.RunUntil([&] { return waiting() || level().currentState == &level().finishState; }, 30 * 60));
  }
  ASSERT_EQ(level().currentState, &level().finishState) << "not finished after its taps";
  EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
  EXPECT_EQ(level().carLimit, moves - static_cast<int>(played.taps.size()));
  EXPECT_EQ(level().numberOfCompletedObjectives, played.objectivesDone);
  EXPECT_EQ(level().numberOfCompletedSecondObjectives, played.secondObjectivesDone);
  EXPECT_GT(screen->score, 0);
  if (played.board) played.board(level().board, busLog);
  ExpectRecordedWin(played.index);
}

CarController* CarOn(const BoardState& board, Vec2Int cell) {
  engine::Handle<CarController> car;
  return GridFunctions::TryGetCar(board, cell, car) ? car.Get() : nullptr;
}

// Level 3: both red cars turned on the arrow; the blue car on the top edge stays.
void ArrowsUsed(const BoardState& board, const BoardBusLog& log) {
  EXPECT_EQ(log.Of("play TAP").size(), 2u);
  ASSERT_NE(CarOn(board, {1, 0}), nullptr);
  for (int x = 1; x < 4; ++x) EXPECT_EQ(CarOn(board, {x, 2}), nullptr);
}

// Level 4: no snow is left.
void SnowMelted(const BoardState& board, const BoardBusLog&) {
  for (int y = 0; y < 3; ++y) {
    engine::Handle<BaseFlatObject> flat;
    EXPECT_FALSE(GridFunctions::TryGetFlatObject(board, {1, y}, flat));
  }
}

// Level 6: the blue car sleeps on the sleeper cell; the placed locked car was unlocked by the run.
void LockedAndAsleep(const BoardState& board, const BoardBusLog&) {
  CarController* sleeper = CarOn(board, {3, 3});
  ASSERT_NE(sleeper, nullptr);
  EXPECT_EQ(sleeper->carState, GridGameObjects::CarState::Sleeping);
  EXPECT_EQ(sleeper->Color.colorEnum, Ulvren::CarColor::Blue);
  CarController* unlocked = CarOn(board, {3, 1});
  ASSERT_NE(unlocked, nullptr);
  EXPECT_EQ(unlocked->carState, GridGameObjects::CarState::None);
  EXPECT_EQ(CarOn(board, {1, 1}), nullptr);  // the car locked by the cell was freed and drove off
}

// Level 8: the helicopter stands on its pad, whose zone now blocks cars.
void Landed(const BoardState& board, const BoardBusLog&) {
  engine::Handle<BaseFlatObject> flat;
  ASSERT_TRUE(GridFunctions::TryGetFlatObject(board, {0, 0}, flat));
  engine::Handle<Helipad> pad = flat.As<Helipad>();
  ASSERT_TRUE(pad.IsValid());
  EXPECT_TRUE(pad->hasLanded());
  for (Vec2Int cell : pad->Zone()) {
    ObstacleHandle obstacle;
    EXPECT_TRUE(GridFunctions::TryGetObstacle(board, cell, obstacle));
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, CellLevels,
                         ::testing::Values(PlayedLevel{3, {{0, 5}, {0, 5}}, 1, 0, ArrowsUsed},
                                           PlayedLevel{4, {{1, 4}, {1, 4}}, 3, 0, SnowMelted},
                                           PlayedLevel{6, {{3, 5}, {1, 5}}, 1, 0, LockedAndAsleep},
                                           PlayedLevel{8, {{1, 5}, {4, 5}}, 2, 1, Landed}),
                         [](const ::testing::TestParamInfo<PlayedLevel>& info) {
                           return fmt::format("Level{}", info.param.index);
                         });

}  // namespace

namespace {

// Level 16: red, blue and green runs, each beside the wrecked car and each touching grass. The
// queue comes in order, so the reds go up the left column, the blues up the right one and the
// greens into the middle below the wreck; every run spreads grass along itself and takes one
// stage off the wreck, which falls on the third.
class GrassLevel : public LevelFixture {
 protected:
  GrassLevel() { realScreen = true; }
  engine::Random random{16};
};

struct GrassTurn {
  Vec2Int tap;
  int grassAfter;    // grass cells counted once the turn is over
  bool wreckStands;  // the wrecked car is still on its cell
};

TEST_F(GrassLevel, ThreeRunsSpreadTheGrassAndBreakTheWreckedCar) {
  constexpr int kIndex = 16;
  constexpr Vec2Int kWreck{2, 1};
  auto record = ShippedLevel(kIndex);
  ASSERT_NE(record, nullptr);
  Prepare(record, kIndex);
  level().SetRandom(&random);
  eng.Step(kFrame);
  ASSERT_TRUE(RunUntilState(&level().waitForInputState));
  EXPECT_EQ(level().numberOfCompletedObjectives, 3);  // the grass placed at load
  const int moves = level().carLimit;

  const GrassTurn turns[] = {
      {{1, 5}, 3, true}, {{1, 5}, 5, true},  // reds: a run up the left column
      {{3, 5}, 5, true}, {{3, 5}, 7, true},  // blues: a run up the right column
      {{2, 5}, 7, true}, {{2, 5}, 7, true}, {{2, 5}, 9, false},  // greens: under the wreck
  };
  for (size_t turn = 0; turn < std::size(turns); ++turn) {
    SCOPED_TRACE(fmt::format("tap {} at {},{}", turn + 1, turns[turn].tap.x, turns[turn].tap.y));
    ASSERT_EQ(level().currentState, &level().waitForInputState);
    Tap(turns[turn].tap);
    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState != &level().waitForInputState; }, 5 * 60));
    ASSERT_TRUE(eng.RunUntil(
        [&] {
          return level().currentState == &level().waitForInputState || level().currentState == &level().finishState;
        },
        30 * 60));
    EXPECT_EQ(level().numberOfCompletedObjectives, turns[turn].grassAfter);
    ObstacleHandle wreck;
    EXPECT_EQ(GridFunctions::TryGetObstacle(level().board, kWreck, wreck), turns[turn].wreckStands);
  }

  ASSERT_EQ(level().currentState, &level().finishState) << "not finished after its taps";
  EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
  EXPECT_EQ(level().carLimit, moves - static_cast<int>(std::size(turns)));
  EXPECT_EQ(level().numberOfCompletedObjectives, 9);
  EXPECT_EQ(level().numberOfCompletedSecondObjectives, 1);
  const Vec2Int grass[] = {{1, 0}, {1, 1}, {1, 2}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {2, 3}, {2, 4}};
  for (Vec2Int cell : grass) {
    engine::Handle<BaseFlatObject> flat;
    ASSERT_TRUE(GridFunctions::TryGetFlatObject(level().board, cell, flat)) << cell.x << "," << cell.y;
    EXPECT_EQ(flat->gameObject().name(), PuzzleTemplates::kGrass);
  }
  // Every car went in a run; none is left on the board.
  for (int x = 0; x < level().board.numberOfColumns(); ++x)
    for (int y = 0; y < level().board.numberOfRows(); ++y) EXPECT_EQ(CarOn(level().board, {x, y}), nullptr);
  EXPECT_EQ(screen->CallsStartingWith("MoveObjectAnimation 2").size(), 6u);
  EXPECT_GT(screen->score, 0);
  ExpectRecordedWin(kIndex);
}

}  // namespace
