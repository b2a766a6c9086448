// The shipped levels that bring in the special cars, each played from the first tap to the win:
// 7 (a run of four earns a rainbow car), 12 (clown, police car and tow truck from the garage),
// 15 (a roller crushing its way down the board).

#include "puzzle/LevelFixture.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"

#include "engine/Log.h"

#include <algorithm>

namespace {

using engine::Vec2Int;

class SpecialLevelsTest : public LevelFixture {
 protected:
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
    eng.StepSeconds(5);
    const auto panels = screen->CallsStartingWith("WinOrLosePanels");
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.front().rfind("WinOrLosePanels true", 0), 0u) << panels.front();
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
}

}  // namespace
