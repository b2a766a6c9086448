// The shipped train levels played from the first tap to the win: one car of the right colour
// clears the pair in the train's way, and the train runs off the board with its objective.

#include "puzzle/LevelFixture.h"

#include "puzzle/trains/TrainEngineScript.h"

#include <algorithm>

namespace {

using engine::Vec2Int;

struct PlayedLevel {
  const char* name;
  int index;
  Vec2Int tap;  // the start point that brings the matching car
};

class TrainLevelsPlay : public LevelFixture, public ::testing::WithParamInterface<PlayedLevel> {
 protected:
  TrainLevelsPlay() { realScreen = true; }
  bool TrainMoving() {
    TrainEngineScript* train = eng.FindObjectOfType<TrainEngineScript>();
    if (train == nullptr) return false;
    const auto& list = level().movingCars;
    return std::find(list.begin(), list.end(), train->gameObject().GetInstanceID()) != list.end();
  }
  // Frames until the wait state is current with the train at rest.
  bool UntilWaiting(double seconds = 30) {
    return eng.RunUntil([&] { return level().currentState == &level().waitForInputState && !TrainMoving(); },
                        static_cast<int>(seconds * 60));
  }
};

TEST_P(TrainLevelsPlay, OneTapClearsTheWayAndTheTrainWinsTheLevel) {
  const PlayedLevel& c = GetParam();
  Play(ShippedLevel(c.index), c.index);
  ASSERT_TRUE(UntilWaiting());
  TrainEngineScript* train = eng.FindObjectOfType<TrainEngineScript>();
  ASSERT_NE(train, nullptr);
  EXPECT_FALSE(train->objectiveDone);
  const int scoreBefore = screen->score;

  Tap(c.tap);
  ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().finishState; }, 60 * 60));
  EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
  EXPECT_TRUE(train->objectiveDone);
  EXPECT_EQ(level().numberOfCompletedObjectives, 1);
  EXPECT_EQ(screen->CallsStartingWith("MoveObjectAnimation").size(), 1u);
  EXPECT_GE(screen->score - scoreBefore, TrainEngineScript::kObjectiveScore);
  EXPECT_FALSE(busLog.Of("ribbon Win").empty());
  EXPECT_EQ(level().carLimit, ShippedLevel(c.index)->carLimit - 1);
  ExpectRecordedWin(c.index);
}

INSTANTIATE_TEST_SUITE_P(Shipped, TrainLevelsPlay,
                         ::testing::Values(PlayedLevel{"Metro", 10, {3, 5}}, PlayedLevel{"Flock", 17, {2, 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
