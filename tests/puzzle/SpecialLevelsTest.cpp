// The shipped levels that bring in the special cars, each played from the first tap to the win:
// 7 (a run of four earns a rainbow car), 12 (clown, police car and tow truck from the garage),
// 15 (a roller crushing its way down the board).

#include "puzzle/LevelFixture.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace {

using engine::Vec2Int;

class SpecialLevelsTest : public LevelFixture {
 protected:
  SpecialLevelsTest() { realScreen = true; }
  void Start(int index) {
    Prepare(ShippedLevel(index), index);
    eng.Step(kFrame);
    ASSERT_TRUE(RunUntilState(&level().waitForInputState));
  }
  // One player turn: a tap on a start point, then the turn runs until the wait state or the
  // finish comes back.
  void Turn(Vec2Int startPoint) {
    ASSERT_EQ(level().currentState, &level().waitForInputState);
    Tap(startPoint);
    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState != &level().waitForInputState; }, 120))
        << "the tap at " << startPoint.x << "," << startPoint.y << " was not taken";
    ASSERT_TRUE(eng.RunUntil(
        [&] {
          return level().currentState == &level().waitForInputState || level().currentState == &level().finishState;
        },
        20 * 60));
  }
  std::string CarKeyAt(Vec2Int at) {
    engine::Handle<CarController> car;
    return GridFunctions::TryGetCar(level().board, at, car) ? car->gameObject().name() : std::string();
  }
  void ExpectWon() {
    EXPECT_EQ(level().currentState, &level().finishState);
    EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
    EXPECT_TRUE(level().activeVFX.empty() || level().currentState == &level().finishState);
    EXPECT_EQ(level().numberOfCompletedObjectives, level().numberOfObjectives);
    // The screen is told: the win ribbon, and no losing panel.
    eng.StepSeconds(5);
    EXPECT_EQ(screen->CallsStartingWith("ShowLevelIntroAndOutro Win").size(), 1u);
    EXPECT_TRUE(screen->CallsStartingWith("WinOrLosePanels false").empty());
    EXPECT_TRUE(screen->CallsStartingWith("ShowNoMoreMovesPanel").empty());
    ExpectRecordedWin(scenes->currentLevel);
  }
};

TEST_F(SpecialLevelsTest, Level7ARunOfFourEarnsTheRainbowCarThatFreesTheAmbulance) {
  Start(7);
  Turn({2, 4});  // a yellow car completes four in a row
  EXPECT_EQ(level().reward, level().rainbowCar);
  EXPECT_EQ(CarKeyAt({1, 2}), "");
  Turn({0, 4});  // the rainbow car turns blue under the blue pair; the ambulance drives out
  EXPECT_EQ(CarKeyAt({0, 1}), "");
  EXPECT_EQ(CarKeyAt({1, 1}), "");
  ExpectWon();
  // An early level turns the moves left into score at once and shows the win panel.
  EXPECT_EQ(screen->CallsStartingWith("WinOrLosePanels true").size(), 1u);
}

}  // namespace

namespace {

TEST_F(SpecialLevelsTest, Level12TheGarageSendsAClownAPoliceCarAndATowTruckToFreeThreeAmbulances) {
  Start(12);
  Turn({1, 5});  // a red car parks under the first ambulance; the garage fills
  EXPECT_EQ(level().reward, PuzzleTemplates::kClownCar);
  EXPECT_EQ(CarKeyAt({1, 2}), PuzzleTemplates::kRedCar);
  Turn({0, 5});  // the clown clears its cross: the red car and the blue car holding the ambulance
  EXPECT_EQ(level().numberOfCompletedObjectives, 1);
  EXPECT_EQ(CarKeyAt({1, 2}), "");
  EXPECT_EQ(level().reward, PuzzleTemplates::kPoliceCar);
  Turn({3, 5});  // the police car clears column 3 to the edge; the second ambulance drives right
  EXPECT_EQ(level().numberOfCompletedObjectives, 2);
  for (int row = 0; row < 6; ++row) EXPECT_EQ(CarKeyAt({3, row}), "") << row;
  EXPECT_EQ(level().reward, PuzzleTemplates::kTowTruck);
  Turn({5, 5});  // the tow truck takes every green car; the last ambulance drives up
  EXPECT_EQ(CarKeyAt({2, 1}), "");
  EXPECT_EQ(CarKeyAt({5, 1}), "");
  ExpectWon();
}

}  // namespace

namespace {

TEST_F(SpecialLevelsTest, Level15TheRollerCrushesItsWayDownAndLetsTheAmbulanceOut) {
  Start(15);
  const std::pair<Vec2Int, int> turns[] = {{{4, 5}, 1}, {{0, 5}, 2}, {{4, 5}, 3}};
  for (const auto& [startPoint, row] : turns) {
    SCOPED_TRACE(row);
    Turn(startPoint);  // the car drives off the top; then the roller rolls and crushes one car
    ObstacleHandle roller;
    ASSERT_TRUE(GridFunctions::TryGetObstacle(level().board, {2, row}, roller));
    EXPECT_EQ(roller.component()->gameObject().name(), PuzzleTemplates::kRollerCar);
    EXPECT_EQ(CarKeyAt({2, row}), "");
    EXPECT_EQ(level().numberOfCompletedObjectives, 0);
  }
  Turn({4, 5});  // the roller moves on, and the ambulance drives out where it stood
  EXPECT_EQ(CarKeyAt({3, 3}), "");
  ExpectWon();
}

}  // namespace
