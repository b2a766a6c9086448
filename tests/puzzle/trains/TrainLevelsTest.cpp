// The shipped train levels: the metro of level 10 and the flock of level 17 are built with their
// track, step on at the first turn start and wait before the cars the player has to clear.

#include "puzzle/LevelFixture.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/trains/TrainCarScript.h"
#include "puzzle/trains/TrainEngineScript.h"

#include <vector>

namespace {

using engine::Vec2Int;
using Objective = Ulvren::LevelData::Objective;

struct ShippedTrain {
  const char* name;
  int index;
  Objective objective;
  std::vector<Vec2Int> before;  // the wagons' cells, head first, when the level starts
  std::vector<Vec2Int> after;   // and once the first turn start moved the train up to the cars
};

class TrainLevels : public LevelFixture, public ::testing::WithParamInterface<ShippedTrain> {
 protected:
  std::vector<Vec2Int> WagonCells() {
    std::vector<Vec2Int> cells;
    for (TrainCarScript* w : eng.FindObjectsOfType<TrainCarScript>(true)) cells.push_back(w->currentPositionInArray);
    return cells;
  }
};

TEST_P(TrainLevels, TheTrainStepsOnAtTheFirstTurnStartUpToTheCarsInItsWay) {
  const ShippedTrain& c = GetParam();
  Play(ShippedLevel(c.index), c.index);
  ASSERT_TRUE(builder().built());
  TrainEngineScript* train = eng.FindObjectOfType<TrainEngineScript>();
  ASSERT_NE(train, nullptr);
  EXPECT_EQ(train->type, c.objective);
  eng.Step(kFrame);
  EXPECT_EQ(WagonCells(), c.before);

  const int id = train->gameObject().GetInstanceID();
  auto moving = [&] {
    const auto& list = level().movingCars;
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  ASSERT_TRUE(eng.RunUntil(moving, 60 * 30));
  ASSERT_TRUE(eng.RunUntil([&] { return !moving(); }, 60 * 30));
  eng.StepFrames(5);
  EXPECT_EQ(WagonCells(), c.after);
  EXPECT_FALSE(train->objectiveDone);
  EXPECT_TRUE(train->listensToTurnStart());
}

INSTANTIATE_TEST_SUITE_P(Shipped, TrainLevels,
                         ::testing::Values(ShippedTrain{"Metro", 10, Objective::Mertro, {{1, 1}, {0, 1}},
                                                        {{2, 1}, {1, 1}, {0, 1}}},
                                           ShippedTrain{"Flock", 17, Objective::FlockOfSheep, {{0, 1}, {0, 0}},
                                                        {{1, 2}, {0, 2}, {0, 1}, {0, 0}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
