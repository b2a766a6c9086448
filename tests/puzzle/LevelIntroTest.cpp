// The level intro: the turn loop held by "StartAnimations" from the build frame to the end, the
// board slide, the drop-ins in intro order, the start ribbon, the objective pop-ups and their
// sounds, and the first turn waiting for effects that the end of the intro starts.

#include "puzzle/LevelFixture.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"

#include "engine/rendering/SpriteRenderer.h"

#include <map>

namespace {

using Kind = GridGameObjects::KindOfGameObject;
using Objective = Ulvren::LevelData::Objective;

class LevelIntroTest : public LevelFixture {
 protected:
  // The names of the bus raises the intro made, in order, from `what` on.
  std::vector<std::string> IntroRaises() const {
    std::vector<std::string> names;
    for (const auto& r : busLog.raises)
      if (r.what != "tile" && r.what != "shadow" && r.what != "generic" && r.what != "car" && r.what != "gate")
        names.push_back(r.what);
    return names;
  }
  double TimeOf(const std::string& what) const {
    for (const auto& r : busLog.raises)
      if (r.what == what) return r.time;
    return -1;
  }
  // Steps until the level's state is `state`; the seconds it took, or -1.
  double SecondsUntil(BaseState* state, double limit = 10) {
    const double start = eng.time().time;
    if (!eng.RunUntil([&] { return level().currentState == state; }, static_cast<int>(limit * 60))) return -1;
    return eng.time().time - start;
  }
};

TEST_F(LevelIntroTest, TheFirstLevelPlaysItsIntroAndReachesTheTutorialWaitWithTheTurnLoopReleased) {
  // Four cars and the ambulance drop in, the ambulance pops up: 3.1 + 0.05 × 6 + 2 × 0.8 = 5.0 s.
  Play(ShippedLevel(0));
  ASSERT_EQ(builder().FalldownAnimationLength, 0.8f);
  eng.StepSeconds(4.95 - eng.time().time);
  EXPECT_EQ(level().currentState, &level().vfxState);
  EXPECT_TRUE(Holds("StartAnimations"));
  EXPECT_TRUE(busLog.Of("end").empty());

  EXPECT_GE(SecondsUntil(&level().tutorialWaitForInputState), 0);
  EXPECT_LT(eng.time().time, 5.25);
  EXPECT_TRUE(level().activeVFX.empty());
  ASSERT_EQ(busLog.Of("end").size(), 1u);
  EXPECT_GE(busLog.Of("end")[0].time, 5.0);
  EXPECT_EQ(screen->CallsStartingWith("ApplyTutorialSettings").size(), 1u);
  EXPECT_EQ(busLog.Of("fall").size(), 5u);
  EXPECT_EQ(busLog.Of("pop").size(), 1u);

  // Every dropped piece is back in view, standing in its cell.
  engine::Handle<CarController> car;
  ASSERT_TRUE(GridFunctions::TryGetCar(level().board, {2, 2}, car));
  EXPECT_FLOAT_EQ(car->carSpriteRenderer->color().a, 1.0f);
  EXPECT_EQ(car->transform().localScale(), engine::Vec3::one());
  engine::ObjectHandle tile;
  ASSERT_TRUE(GridFunctions::TryGetTile(level().board, {2, 2}, tile));
  EXPECT_EQ(car->transform().position(), tile->transform().position());
}

TEST_F(LevelIntroTest, ANormalLevelEndsItsIntroInTheWaitStateAfterTheObjectiveStartSounds) {
  auto record = MakeLevel(4, 4);
  record->levelObjective = Objective::Ice;
  record->numberOfObjectives = 2;
  record->secondObjective = Objective::Ambulance;
  record->numberOfSecondObjectives = 1;
  Play(record);
  // No drop-ins and no pop-ups: 0.6 + 0.5 + L, the ribbon, 2 s, then L.
  ASSERT_GE(SecondsUntil(&level().waitForInputState), 0);
  EXPECT_EQ(IntroRaises(), (std::vector<std::string>{"stop CAR-FALL-DOWN", "ribbon Start", "play SNOW-OBJECTIVE-START-SOUND",
                                                     "play DEFAULT-OBJECTIVE-START-SOUND", "stop SNOW-OBJECTIVE-START-SOUND",
                                                     "stop DEFAULT-OBJECTIVE-START-SOUND", "end"}));
  EXPECT_NEAR(TimeOf("ribbon Start"), 0.6 + 0.5 + 0.8, 4.5 / 60);
  EXPECT_NEAR(TimeOf("play SNOW-OBJECTIVE-START-SOUND") - TimeOf("ribbon Start"), 2.0, 1.5 / 60);
  EXPECT_NEAR(TimeOf("end") - TimeOf("play SNOW-OBJECTIVE-START-SOUND"), 0.8, 1.5 / 60);
  EXPECT_TRUE(screen->CallsStartingWith("ApplyTutorialSettings").empty());
}

TEST_F(LevelIntroTest, PiecesDropInIntroOrderAFrameApartAfterTheBoardSlide) {
  auto record = MakeLevel(4, 4);
  record->levelObjective = Objective::Ice;  // no models placed: nothing pops up
  record->gridGameObjects = {Placed(Kind::RedCar, 0, 0, 2), Placed(Kind::BlueCar, 1, 0, 0),
                             Placed(Kind::Cone1, 2, 0, 1), Placed(Kind::RollerCar, 3, 0, 3)};
  Play(record);
  std::map<int, engine::Vec2Int> cells;
  for (const auto& r : busLog.raises)
    if (r.what == "car" || r.what == "generic") cells[r.id] = r.cell;

  // Invisible until their turn.
  for (const auto& entry : builder().falldownAnimations)
    EXPECT_FLOAT_EQ(entry.objective->GetComponent<engine::SpriteRenderer>()->color().a, 0.0f);

  ASSERT_GE(SecondsUntil(&level().waitForInputState), 0);
  const auto drops = busLog.Of("fall");
  ASSERT_EQ(drops.size(), 4u);
  EXPECT_EQ(cells[drops[0].id], engine::Vec2Int(1, 0));
  EXPECT_EQ(cells[drops[1].id], engine::Vec2Int(2, 0));
  EXPECT_EQ(cells[drops[2].id], engine::Vec2Int(0, 0));
  EXPECT_EQ(cells[drops[3].id], engine::Vec2Int(3, 0));
  EXPECT_NEAR(drops[0].time, 0.6 + 0.5 + 0.05, 4.5 / 60);
  for (size_t i = 1; i < drops.size(); ++i) EXPECT_NEAR(drops[i].time - drops[i - 1].time, 0.05, 1.5 / 60);
  EXPECT_EQ(busLog.Of("play CAR-FALL-DOWN").size(), 4u);
  EXPECT_NEAR(TimeOf("stop CAR-FALL-DOWN") - drops[3].time, 0.8, 1.5 / 60);
  EXPECT_GT(TimeOf("ribbon Start"), TimeOf("stop CAR-FALL-DOWN") - 1e-9);

  for (const auto& entry : builder().falldownAnimations) {
    EXPECT_FLOAT_EQ(entry.objective->GetComponent<engine::SpriteRenderer>()->color().a, 1.0f);
    EXPECT_EQ(entry.objective->transform().localScale(), engine::Vec3::one());
  }
}

TEST_F(LevelIntroTest, ObjectiveModelsPopUpAfterTheDropsAndThoseThatAlsoDropDoSoFirst) {
  auto record = MakeLevel(4, 4);
  record->gridGameObjects = {Placed(Kind::RedCar, 0, 0, -1), Placed(Kind::Objective, 1, 1, 5),
                             Placed(Kind::Objective, 2, 2, 2)};
  Play(record);
  ASSERT_GE(SecondsUntil(&level().waitForInputState), 0);
  const auto drops = busLog.Of("fall");
  ASSERT_EQ(drops.size(), 3u);  // the car, then both ambulances at order 0
  const auto pops = busLog.Of("pop");
  ASSERT_EQ(pops.size(), 2u);
  // Pop-ups by intro order: the ambulance of order 2 first.
  std::map<int, engine::Vec2Int> cells;
  for (const auto& r : busLog.Of("car")) cells[r.id] = r.cell;
  EXPECT_EQ(cells[pops[0].id], engine::Vec2Int(2, 2));
  EXPECT_EQ(cells[pops[1].id], engine::Vec2Int(1, 1));
  EXPECT_GT(pops[0].time, TimeOf("ribbon Start") + 2.0);
  EXPECT_EQ(IntroRaises().back(), "end");
}

TEST_F(LevelIntroTest, MovesGivenBeforeTheLevelHoldTheFirstTurnUntilTheScreenHasShownThem) {
  auto record = MakeLevel(4, 4);
  Play(record);
  level().addedMoves = 3;  // set by the scene flow once the scene has loaded
  ASSERT_TRUE(eng.RunUntil([&] { return !busLog.Of("end").empty(); }, 600));
  EXPECT_TRUE(Holds("AddToMoves"));
  EXPECT_FALSE(Holds("StartAnimations"));
  eng.StepSeconds(0.5);
  EXPECT_EQ(level().currentState, &level().vfxState);
  const double waited = SecondsUntil(&level().waitForInputState);
  EXPECT_GT(waited, 0.3);
  EXPECT_EQ(level().carLimit, 13);
}

TEST_F(LevelIntroTest, TheBoardSlidesBackFromTheSideWithTheCameraOnly) {
  Play(MakeLevel(3, 3));
  engine::Object& camera = *parts.camera;
  const float home = camera.transform().position().x - 10.0f;
  eng.StepSeconds(0.09);
  EXPECT_NEAR(camera.transform().position().x, home + 10.0f, 1e-4);
  eng.StepSeconds(0.3);
  EXPECT_LT(camera.transform().position().x, home + 10.0f);
  eng.StepSeconds(0.35);
  EXPECT_NEAR(camera.transform().position().x, home, 1e-4);
  EXPECT_EQ(level().currentState, &level().vfxState);
}

}  // namespace
