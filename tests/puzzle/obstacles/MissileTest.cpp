// Missiles: armed once each by runs beside them, launched together after the last arming, in the
// order they were made, holding the turn while they leave.

#include "puzzle/obstacles/HazardFixture.h"

#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/obstacles/Missile.h"
#include "puzzle/obstacles/MissileController.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/rendering/SpriteRenderer.h"

namespace {

using engine::Vec2Int;

class MissileTest : public HazardFixture {
 protected:
  // Three missiles on the top row, each with a red car below it, the first one with one more to
  // its right; the cars face the missiles.
  void StartThree() {
    const BoardDirection up = BoardDirection::Top;
    Start(Board(6, 3, {Placed(Kind::Missile, 0, 0), Placed(Kind::Missile, 3, 0), Placed(Kind::Missile, 5, 0),
                       Placed(Kind::RedCar, 0, 1, 0, up), Placed(Kind::RedCar, 3, 1, 0, up),
                       Placed(Kind::RedCar, 5, 1, 0, up), Placed(Kind::RedCar, 1, 0, 0, BoardDirection::Left)}));
    controller = MissileController::instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->missileScripts.size(), 3u);
  }
  void Arm(Vec2Int carBelow) {
    ClearRuns();
    InRun(carBelow);
    EventBroker::CallOnHealthCheck();
  }
  engine::Handle<Missile> MissileNo(size_t index) { return controller->missileScripts.at(index); }

  MissileController* controller = nullptr;
};

TEST_F(MissileTest, TheLastArmingLaunchesAllInTheOrderTheyWereMade) {
  StartThree();
  Arm({0, 1});
  Arm({3, 1});
  EXPECT_EQ(controller->numberOfActivatedMissiles(), 2);
  eng.StepSeconds(2.0);
  EXPECT_TRUE(raised.raises.empty());
  EXPECT_EQ(Entries("Missile"), 0);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(MissileNo(i).IsValid());

  std::vector<int> ids;
  for (size_t i = 0; i < 3; ++i) ids.push_back(MissileNo(i)->gameObject().GetInstanceID());
  const double armedAt = eng.time().time;
  Arm({5, 1});
  EXPECT_EQ(controller->numberOfActivatedMissiles(), 3);
  eng.StepSeconds(controller->takeOffDellay - 0.05);
  EXPECT_EQ(Entries("Missile"), 0);  // the wait before the launch holds nothing
  eng.StepSeconds(0.1);
  EXPECT_EQ(Entries("Missile"), 1);

  ASSERT_TRUE(eng.RunUntil([&] { return raised.raises.size() == 3; }, 120));
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(raised.raises[i], std::make_pair(std::string("destroy"), ids[i]));
    const double expected = armedAt + controller->takeOffDellay + controller->takeOffOffset * static_cast<double>(i + 1);
    EXPECT_NEAR(raised.times[i], expected, 1.5 / 60.0);
  }
  EXPECT_EQ(Played("Line-Clear"), 3);
  EXPECT_EQ(Entries("Missile"), 0);  // over after the last take-off
  eng.StepSeconds(0.5);
  EXPECT_EQ(eng.assets().liveInstanceCount(PuzzleTemplates::kMissile), 0u);
}

TEST_F(MissileTest, AMissileBesideTwoRunsOrARunThatFiresAgainIsArmedOnce) {
  StartThree();
  ClearRuns();
  InRun({0, 1});
  InRun({1, 0});  // right of the first missile as well
  EventBroker::CallOnHealthCheck();
  EXPECT_EQ(controller->numberOfActivatedMissiles(), 1);
  EventBroker::CallOnHealthCheck();  // the same run in a later turn
  EventBroker::CallOnHealthCheck();
  EXPECT_EQ(controller->numberOfActivatedMissiles(), 1);
  EXPECT_TRUE(MissileNo(0)->armed());
  EXPECT_FALSE(MissileNo(1)->armed());
  // An armed missile stays on the board until the launch.
  ObstacleHandle slot;
  EXPECT_TRUE(GridFunctions::TryGetObstacle(level().board, {0, 0}, slot));
}

TEST_F(MissileTest, TheTurnWaitsForTheLaunchAndForEachMissilesEndAndTheyFlyAboveTheBoard) {
  StartThree();
  Arm({0, 1});
  Arm({3, 1});
  Arm({5, 1});
  ASSERT_TRUE(eng.RunUntil([&] { return raised.raises.size() == 1; }, 120));
  engine::Handle<Missile> first = MissileNo(0);
  ASSERT_TRUE(first.IsValid());
  EXPECT_EQ(first->missileSpriteRenderer->sortingLayerName(), "UI");
  EXPECT_EQ(first->missileSpriteRenderer->sortingOrder(), 500);
  ASSERT_TRUE(first->missiletrailRenderer.IsValid());
  EXPECT_EQ(first->missiletrailRenderer->sortingLayerName(), "UI");
  EXPECT_EQ(first->missiletrailRenderer->sortingOrder(), 500);
  EXPECT_EQ(Entries("Missile"), 1);
  EXPECT_EQ(Entries("CarDestroyAnimation"), 1);

  level().GoToState(&level().vfxState, nullptr);
  eng.Step(kFrame);
  EXPECT_EQ(level().currentState, &level().vfxState);
  ASSERT_TRUE(eng.RunUntil([&] { return level().currentState != &level().vfxState; }, 240));
  EXPECT_TRUE(level().activeVFX.empty());
  EXPECT_EQ(eng.assets().liveInstanceCount(PuzzleTemplates::kMissile), 0u);
}

TEST_F(MissileTest, ALaunchedMissileEndsOnlyTheEffectEntriesItsOwnPieceStarted) {
  StartThree();
  // Another piece's destruction clip is running meanwhile.
  level().OnEffectStart("DestroyAnimation");
  // The second missile leaves through its animator's clip; its key frame comes before it goes.
  // The third leaves through its clip too, but is taken away before the key frame.
  auto clip = engine::AnimatorController::Parse(
      R"({"parameters": [ {"name": "Destroy", "type": "trigger"} ], "states": [ {"name": "Idle", "loop": true} ]})",
      "MissileDestroy");
  ASSERT_TRUE(clip.ok()) << clip.error;
  for (size_t i : {1u, 2u}) {
    DynamicObstacle& obstacle = *MissileNo(i)->dynamicObstacleScript;
    obstacle.useAnimatorForDestruction = true;
    auto& animator = obstacle.gameObject().AddComponent<engine::Animator>();
    animator.SetController(clip.controller);
    obstacle.animator = engine::MakeHandle(&animator);
  }
  Arm({0, 1});
  Arm({3, 1});
  Arm({5, 1});
  ASSERT_TRUE(eng.RunUntil([&] { return Entries("DestroyAnimation") == 2; }, 120));
  EXPECT_EQ(MissileNo(1)->missileSpriteRenderer->sortingLayerName(), "UI");
  MissileNo(1)->dynamicObstacleScript->DestroyInKeyFrame();  // no obstacle set: the piece stays
  EXPECT_EQ(Entries("DestroyAnimation"), 1);
  eng.Destroy(&MissileNo(1)->gameObject());
  eng.Step(kFrame);
  EXPECT_EQ(Entries("DestroyAnimation"), 1);

  ASSERT_TRUE(eng.RunUntil([&] { return Entries("DestroyAnimation") == 2; }, 120));
  EXPECT_EQ(MissileNo(2)->missileSpriteRenderer->sortingLayerName(), "UI");
  eng.Destroy(&MissileNo(2)->gameObject());  // gone before its key frame
  eng.Step(kFrame);
  EXPECT_EQ(Entries("DestroyAnimation"), 1);

  eng.StepSeconds(1.0);  // the first missile shrinks away
  EXPECT_FALSE(MissileNo(0).IsValid());
  EXPECT_EQ(Entries("DestroyAnimation"), 1);  // the other piece's entry is still there
}

}  // namespace
