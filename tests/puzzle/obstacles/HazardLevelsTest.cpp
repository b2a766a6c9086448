// The shipped levels that bring in traffic lights (index 11) and missiles with smog (index 13):
// they load, build with their hazards in place and hold the ambulance until the hazards are gone.

#include "puzzle/obstacles/HazardFixture.h"

#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/obstacles/MissileController.h"
#include "puzzle/obstacles/SmogController.h"
#include "puzzle/obstacles/TrafficLight.h"
#include "puzzle/obstacles/TrafficLightController.h"

namespace {

using engine::Vec2Int;

class HazardLevelsTest : public HazardFixture {
 protected:
  void StartShipped(int index) {
    std::shared_ptr<LevelsType> record = ShippedLevel(index);
    ASSERT_NE(record, nullptr);
    Prepare(record, index);
    level().SetRandom(&random);
    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().waitForInputState; }, 60 * 20));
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

}  // namespace
