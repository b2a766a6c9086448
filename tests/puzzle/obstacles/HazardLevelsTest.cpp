// The shipped levels that bring in traffic lights (index 11) and missiles with smog (index 13):
// they load, build with their hazards in place and hold the ambulance until the hazards are gone.

#include "puzzle/obstacles/HazardFixture.h"

#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/obstacles/MissileController.h"
#include "puzzle/obstacles/Smog.h"
#include "puzzle/obstacles/SmogController.h"
#include "puzzle/obstacles/TrafficLight.h"
#include "puzzle/obstacles/TrafficLightController.h"

namespace {

using engine::Vec2Int;

class HazardLevelsTest : public HazardFixture {
 protected:
  HazardLevelsTest() { realScreen = true; }
  void StartShipped(int index) {
    std::shared_ptr<LevelsType> record = ShippedLevel(index);
    ASSERT_NE(record, nullptr);
    Prepare(record, index);
    level().SetRandom(&random);
    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().waitForInputState; }, 60 * 20));
  }
  // Taps the start point and plays the turn out, up to the next wait for a tap or the finish.
  void PlayTurn(Vec2Int startPoint) {
    Tap(startPoint);
    // The car flies in along its trail; the turn starts when it is placed.
    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState != &level().waitForInputState; }, 60 * 10))
        << "the tap at " << startPoint.x << "," << startPoint.y << " brought no car";
    ASSERT_TRUE(eng.RunUntil(
        [&] {
          return level().currentState == &level().finishState ||
                 (level().currentState == &level().waitForInputState && level().activeVFX.empty());
        },
        60 * 30))
        << "the turn after the tap at " << startPoint.x << "," << startPoint.y << " did not end";
  }
  bool Won() {
    return level().currentState == &level().finishState &&
           level().finishState.finishState == FinishState::FinishStates::Win;
  }
  // What the level screen is told of the win: the objective done, then the win ribbon.
  void ShowsTheWin() {
    EXPECT_EQ(screen->CallsStartingWith("SetlevelObjectiveValue").back(), "SetlevelObjectiveValue 1 0");
    EXPECT_EQ(screen->CallsStartingWith("MoveObjectAnimation").size(), 1u);
    EXPECT_EQ(screen->CallsStartingWith("ShowLevelIntroAndOutro").back(), "ShowLevelIntroAndOutro Win");
  }
  bool Blocked(Vec2Int cell) {
    ObstacleHandle slot;
    return GridFunctions::TryGetObstacle(level().board, cell, slot);
  }
};

TEST_F(HazardLevelsTest, TheTrafficLightLevelHoldsTheAmbulanceBehindTwoRedLights) {
  StartShipped(11);
  using namespace PuzzleTemplates;
  EXPECT_EQ(eng.assets().liveInstanceCount(kTrafficLight), 2u);
  EXPECT_EQ(eng.assets().liveInstanceCount(kTrafficLightController), 1u);
  EXPECT_EQ(TrafficLightController::instance()->redLights.size(), 2u);
  EXPECT_TRUE(Blocked({2, 1}));  // in front of the ambulance
  engine::Handle<CarController> ambulance = CarAt({2, 2});
  ASSERT_TRUE(ambulance.IsValid());
  EXPECT_TRUE(ambulance->isObjective);
  EXPECT_EQ(level().carLimit, 12);
}

TEST_F(HazardLevelsTest, TheMissileLevelHoldsTheAmbulanceBehindAMissileAndGrowsItsSmog) {
  StartShipped(13);
  using namespace PuzzleTemplates;
  EXPECT_EQ(eng.assets().liveInstanceCount(kMissile), 2u);
  ASSERT_NE(MissileController::instance(), nullptr);
  EXPECT_EQ(MissileController::instance()->missileScripts.size(), 2u);
  EXPECT_TRUE(Blocked({2, 1}));
  EXPECT_TRUE(CarAt({2, 2}).IsValid());
  // The first turn start has grown the smog by one piece inside its pocket beyond the holes.
  EXPECT_EQ(eng.assets().liveInstanceCount(kSmog), 2u);
  EXPECT_TRUE(Blocked({4, 0}) || Blocked({5, 1}));
}

TEST_F(HazardLevelsTest, TheTrafficLightLevelIsWonByTurningBothLightsGreen) {
  StartShipped(11);
  // Three red cars under the left light: it turns green, the other stays red.
  for (int i = 0; i < 3; ++i) PlayTurn({0, 5});
  ASSERT_EQ(TrafficLightController::instance()->redLights.size(), 1u);
  EXPECT_TRUE(Blocked({2, 1}));
  // Three blue cars beside the light in front of the ambulance: both are green, both go, and the
  // ambulance drives out.
  for (int i = 0; i < 3 && !Won(); ++i) PlayTurn({1, 5});
  ASSERT_TRUE(eng.RunUntil([&] { return Won(); }, 60 * 30));
  EXPECT_EQ(eng.assets().liveInstanceCount(PuzzleTemplates::kTrafficLight), 0u);
  EXPECT_EQ(level().numberOfCompletedObjectives, 1);
  EXPECT_EQ(level().carLimit, 12 - 6);
  ShowsTheWin();
  ExpectRecordedWin(11);
}

TEST_F(HazardLevelsTest, TheMissileLevelIsWonWhenBothMissilesAreArmedAndLaunched) {
  StartShipped(13);
  for (int i = 0; i < 3; ++i) PlayTurn({0, 5});
  EXPECT_EQ(MissileController::instance()->numberOfActivatedMissiles(), 1);
  for (int i = 0; i < 3 && !Won(); ++i) PlayTurn({1, 5});
  EXPECT_EQ(MissileController::instance()->numberOfActivatedMissiles(), 2);
  // The launch comes a moment after the last arming and frees the ambulance's way out.
  ASSERT_TRUE(eng.RunUntil([&] { return eng.assets().liveInstanceCount(PuzzleTemplates::kMissile) == 0; }, 60 * 5));
  // The freed cell lets the cars slide at once: the ambulance drives out with no further tap.
  const int movesLeft = level().carLimit;
  ASSERT_TRUE(eng.RunUntil([&] { return Won(); }, 60 * 30));
  EXPECT_EQ(level().carLimit, movesLeft);
  EXPECT_EQ(eng.assets().liveInstanceCount(PuzzleTemplates::kMissile), 0u);
  EXPECT_EQ(level().numberOfCompletedObjectives, 1);
  // The smog grew in its pocket at every turn start and never left it.
  EXPECT_GE(eng.assets().liveInstanceCount(PuzzleTemplates::kSmog), 2u);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 3; ++x) {
      ObstacleHandle slot;
      if (!GridFunctions::TryGetObstacle(level().board, {x, y}, slot)) continue;
      const engine::Handle<DynamicObstacle> piece = slot.As<DynamicObstacle>();
      EXPECT_FALSE(piece.IsValid() && piece->GetComponent<Smog>() != nullptr) << "smog at " << x << "," << y;
    }
  ShowsTheWin();
  ExpectRecordedWin(13);
}

}  // namespace
