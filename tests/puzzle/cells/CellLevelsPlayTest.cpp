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

class CellLevels : public LevelFixture, public ::testing::WithParamInterface<PlayedLevel> {};

TEST_P(CellLevels, IsWonWithItsTaps) {
  const PlayedLevel& played = GetParam();
  auto record = ShippedLevel(played.index);
  ASSERT_NE(record, nullptr);
  Play(record, played.index);
  ASSERT_TRUE(RunUntilState(&level().waitForInputState));
  const int moves = level().carLimit;

  for (size_t turn = 0; turn < played.taps.size(); ++turn) {
    SCOPED_TRACE(fmt::format("tap {} at {},{}", turn + 1, played.taps[turn].x, played.taps[turn].y));
    ASSERT_EQ(level().currentState, &level().waitForInputState);
    Tap(played.taps[turn]);
    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState != &level().waitForInputState; }, 5 * 60));
    ASSERT_TRUE(eng.RunUntil(
        [&] {
          return level().currentState == &level().waitForInputState || level().currentState == &level().finishState;
        },
        30 * 60));
  }
  ASSERT_EQ(level().currentState, &level().finishState) << "not finished after its taps";
  EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
  EXPECT_EQ(level().carLimit, moves - static_cast<int>(played.taps.size()));
  EXPECT_EQ(level().numberOfCompletedObjectives, played.objectivesDone);
  EXPECT_EQ(level().numberOfCompletedSecondObjectives, played.secondObjectivesDone);
  EXPECT_GT(screen->score, 0);
  if (played.board) played.board(level().board, busLog);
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

// Level 16: the four taps spread grass up both columns, which completes the Grass objective; both
// runs stand beside the wrecked car. Whether those two hits break the wrecked car is the wrecked
// car's own business: once it breaks on them the level is won, and until then it is the only
// objective left open.
class GrassLevel : public LevelFixture {};

TEST_F(GrassLevel, GrassSpreadsUpBothColumnsBesideTheWreckedCar) {
  constexpr int kIndex = 16;
  auto record = ShippedLevel(kIndex);
  ASSERT_NE(record, nullptr);
  Play(record, kIndex);
  ASSERT_TRUE(RunUntilState(&level().waitForInputState));
  EXPECT_EQ(level().numberOfCompletedObjectives, 2);  // the grass placed at load
  for (Vec2Int tap : {Vec2Int(1, 5), Vec2Int(1, 5), Vec2Int(3, 5), Vec2Int(3, 5)}) {
    if (level().currentState != &level().waitForInputState) break;
    Tap(tap);
    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState != &level().waitForInputState; }, 5 * 60));
    ASSERT_TRUE(eng.RunUntil(
        [&] {
          return level().currentState == &level().waitForInputState || level().currentState == &level().finishState;
        },
        30 * 60));
  }
  EXPECT_EQ(level().numberOfCompletedObjectives, 6);
  for (int x : {1, 3})
    for (int y = 0; y < 3; ++y) {
      engine::Handle<BaseFlatObject> flat;
      ASSERT_TRUE(GridFunctions::TryGetFlatObject(level().board, {x, y}, flat)) << x << "," << y;
      EXPECT_EQ(flat->gameObject().name(), PuzzleTemplates::kGrass);
    }
  EXPECT_EQ(screen->CallsStartingWith("MoveObjectAnimation 2").size(), 4u);
  if (level().currentState == &level().finishState) {
    EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
    EXPECT_EQ(level().numberOfCompletedSecondObjectives, 1);
  } else {
    EXPECT_EQ(level().numberOfCompletedSecondObjectives, 0);
    ObstacleHandle wreck;
    EXPECT_TRUE(GridFunctions::TryGetObstacle(level().board, {2, 1}, wreck));
  }
}

}  // namespace
