// The shipped levels of cones and gates, played from the first tap to the win.

#include "puzzle/obstacles/ObstacleFixture.h"

#include "puzzle/obstacles/Gate.h"

namespace {

using engine::Vec2Int;
using State = GridGameObjects::CarState;

class ObstacleLevels : public ObstacleFixture {
 protected:
  // Set in the constructor, so the flag is in place before gtest runs SetUp and before a test
  // calls Play.
  ObstacleLevels() { realScreen = true; }
  // Taps a start point and steps until the turn is back at the wait state (or the level ended).
  void Move(Vec2Int startPoint) {
    // Waiting here first lets one Move follow another directly. A failed assert leaves this
    // helper, not the test that called it.
    ASSERT_TRUE(RunUntilState(&level().waitForInputState));
    Tap(startPoint);
    ASSERT_TRUE(eng.RunUntil(
        [&] {
          // A move may end the level, so finishState also counts as done. The wait state counts
          // once gotTheInput is false; while the flag is set, the tap is taken but its turn is not
          // over.
          return level().currentState == &level().finishState ||
                 (level().currentState == &level().waitForInputState && !level().waitForInputState.gotTheInput);
        },
        60 * 20));
  }
  // Waits for the win panel call, not just for finishState, and returns false if the call does not
  // come within the limit.
  bool Won() {
    return eng.RunUntil([&] { return !screen->CallsStartingWith("WinOrLosePanels true").empty(); }, 60 * 20);
  }
};

TEST_F(ObstacleLevels, LevelSixBreaksTheRedConeWithThreeRedCarsAndLetsTheAmbulanceOut) {
  // The index is zero-based: level six is ShippedLevel(5), and its win is checked under 5 as well.
  Play(ShippedLevel(5), 5);
  ASSERT_TRUE(RunUntilState(&level().waitForInputState));
  ASSERT_TRUE(ObstacleAt({2, 1}).IsValid());
  for (int move = 0; move < 3; ++move) Move({1, 5});
  EXPECT_FALSE(ObstacleAt({2, 1}).IsValid()) << "the red cone broke";
  EXPECT_TRUE(ObstacleAt({1, 0}).IsValid()) << "the blue cone stands";
  EXPECT_TRUE(ObstacleAt({3, 0}).IsValid()) << "the small blue cone stands";
  ASSERT_TRUE(Won());
  EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
  EXPECT_EQ(level().numberOfCompletedObjectives, 1);
  EXPECT_EQ(screen->CallsStartingWith("SetScoreValue 2100").size(), 1u) << "seven moves left, 300 each";
  EXPECT_FALSE(screen->CallsStartingWith("ShowScoreNumberAtLocation 250").empty()) << "the ambulance left";
  ExpectRecordedWin(5);
}

TEST_F(ObstacleLevels, LevelTenOpensTheGateWakesTheSleeperUncoversTheTarpAndLetsTheAmbulanceOut) {
  Play(ShippedLevel(9), 9);
  ASSERT_TRUE(RunUntilState(&level().waitForInputState));
  // Taken before the first move: the handles follow these two cars, whatever their cells hold
  // later, and turn invalid once the cars are destroyed.
  auto sleeper = CarAt({2, 2});
  auto covered = CarAt({2, 3});
  ASSERT_TRUE(sleeper.IsValid());
  ASSERT_TRUE(covered.IsValid());
  EXPECT_EQ(sleeper->carState, State::Sleeping);
  EXPECT_EQ(covered->carState, State::UnderTarp);
  EXPECT_TRUE(ObstacleAt({2, 1}).IsValid()) << "the barrier";

  for (int move = 0; move < 3; ++move) Move({0, 5});
  EXPECT_TRUE(eng.FindObjectOfType<Gate>()->isOpen());
  EXPECT_FALSE(ObstacleAt({2, 1}).IsValid());
  EXPECT_TRUE(sleeper.IsValid()) << "still asleep, it holds the cars behind it";

  for (int move = 0; move < 3; ++move) Move({3, 5});
  ASSERT_TRUE(Won());
  EXPECT_FALSE(sleeper.IsValid());
  EXPECT_FALSE(covered.IsValid());
  EXPECT_EQ(level().numberOfCompletedObjectives, 1);
  EXPECT_FALSE(screen->CallsStartingWith("ShowScoreNumberAtLocation 250").empty()) << "the ambulance left";
  ExpectRecordedWin(9);
}

}  // namespace
