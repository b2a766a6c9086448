// Traffic lights: red and green in turn at each run beside them, all taken away the moment every
// light is green, and the cars slide again from the Down sweep.

#include "puzzle/obstacles/HazardFixture.h"

#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/obstacles/TrafficLight.h"
#include "puzzle/obstacles/TrafficLightController.h"

namespace {

using engine::Vec2Int;
using State = TrafficLight::TrafficLightState;

// Each test finds its lights through the obstacle slots, marks cars as a run, raises the health
// check and then reads the state off the lights and the controller's red list. The light reacts
// inside the event call, so its state can be read with no frame in between.
class TrafficLightTest : public HazardFixture {
 protected:
  // Gives an empty handle when nothing stands in the cell, so callers assert IsValid before using
  // the light.
  engine::Handle<TrafficLight> LightAt(Vec2Int cell) {
    ObstacleHandle slot;
    if (!GridFunctions::TryGetObstacle(level().board, cell, slot)) return {};
    return slot.As<TrafficLight>();
  }
  // One health check with a run through the given cars only.
  void RunBeside(std::initializer_list<Vec2Int> cars) {
    // Without this, cars marked by an earlier call would still count as a run, and lights beside
    // them would change again.
    ClearRuns();
    for (Vec2Int car : cars) InRun(car);
    EventBroker::CallOnHealthCheck();
  }
};

TEST_F(TrafficLightTest, ASingleLightTurnsGreenAtTheFirstRunAndGoesAtOnce) {
  Start(Board(3, 3, {Placed(Kind::TrafficLight, 1, 1), Placed(Kind::BlueCar, 1, 2, 0, BoardDirection::Top)}));
  engine::Handle<TrafficLight> light = LightAt({1, 1});
  ASSERT_TRUE(light.IsValid());
  EXPECT_EQ(light->currentState(), State::RedLight);
  // Column plus board width times row: 1 + 3 * 1 = 4 for the middle of a 3 × 3 board.
  EXPECT_EQ(light->spriteRenderer->sortingOrder(), 1 + 3 * 1);
  const int id = light->gameObject().GetInstanceID();

  RunBeside({{1, 2}});
  EXPECT_EQ(light->currentState(), State::GreenLight);
  EXPECT_EQ(light->spriteRenderer->sprite(), light->greenLight);
  // The destroy event is raised within the health check, while the light object itself lives on
  // for some frames; that is why the wait for the handle to go comes after.
  EXPECT_EQ(raised.Count("destroy", id), 1);
  EXPECT_TRUE(TrafficLightController::instance()->redLights.empty());

  // Shrunk and released; in that frame the level turns to the effects wait, then the sweep.
  ASSERT_TRUE(eng.RunUntil([&] { return !light.IsValid(); }, 60));
  EXPECT_EQ(level().currentState, &level().vfxState);
  EXPECT_EQ(level().nextState, &level().MovementCheckState);
  ObstacleHandle slot;
  // The slot must be empty as well as the object gone, and the cell must count as movable, or no
  // car could slide into it.
  EXPECT_FALSE(GridFunctions::TryGetObstacle(level().board, {1, 1}, slot));
  EXPECT_TRUE(GridFunctions::CheckIfIsMovable(level().board, {1, 1}));
  // The cars slide again, starting with the Down sweep.
  EXPECT_EQ(level().MovementCheckState.currentDirection, BoardDirection::Down);
}

TEST_F(TrafficLightTest, LightsGoOnlyWhenAllAreGreenAtOnceWhicheverRunGaveTheLastChange) {
  // A at (0,0) with a car below, B at (3,0) with a car below.
  Start(Board(4, 2, {Placed(Kind::TrafficLight, 0, 0), Placed(Kind::TrafficLight, 3, 0),
                     Placed(Kind::RedCar, 0, 1, 0, BoardDirection::Top),
                     Placed(Kind::GreenCar, 3, 1, 0, BoardDirection::Top)}));
  engine::Handle<TrafficLight> a = LightAt({0, 0}), b = LightAt({3, 0});
  ASSERT_TRUE(a.IsValid() && b.IsValid());
  TrafficLightController& controller = *TrafficLightController::instance();
  ASSERT_EQ(controller.trafficLights.size(), 2u);
  EXPECT_EQ(controller.redLights.size(), 2u);

  struct Step {
    const char* what;
    std::vector<Vec2Int> runs;
    State a, b;
    bool removed;
  };
  // The rows depend on their order, since each starts from the lights the one before left:
  // red/red, green/red, red/red, red/green, green/green. By the third row both lights have been
  // green once, yet neither goes, because they were not green together.
  const Step steps[] = {
      {"A turns green", {{0, 1}}, State::GreenLight, State::RedLight, false},
      {"A back to red", {{0, 1}}, State::RedLight, State::RedLight, false},
      {"B turns green", {{3, 1}}, State::RedLight, State::GreenLight, false},
      {"A green too: both go", {{0, 1}}, State::GreenLight, State::GreenLight, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ClearRuns();
    for (Vec2Int car : step.runs) InRun(car);
    EventBroker::CallOnHealthCheck();
    EXPECT_EQ(a->currentState(), step.a);
    EXPECT_EQ(b->currentState(), step.b);
    // The counts run from the start of the test, so 0 in the first three rows also proves that no
    // earlier row raised a destroy. Reading the ids here is possible only because the lights
    // outlast the health check.
    EXPECT_EQ(raised.Count("destroy", a->gameObject().GetInstanceID()), step.removed ? 1 : 0);
    EXPECT_EQ(raised.Count("destroy", b->gameObject().GetInstanceID()), step.removed ? 1 : 0);
  }
  EXPECT_EQ(Entries("CarDestroyAnimation"), 2);
  // Half a second lets the removal finish before the live instances are counted.
  eng.StepSeconds(0.5);
  EXPECT_EQ(eng.assets().liveInstanceCount(PuzzleTemplates::kTrafficLight), 0u);
}

TEST_F(TrafficLightTest, EveryChangeAndEveryNewLightPulsesAndSounds) {
  // The only car stands below A. B has no run beside it and stays red, which keeps A on the board
  // through all three changes.
  Start(Board(3, 2, {Placed(Kind::TrafficLight, 0, 0), Placed(Kind::TrafficLight, 2, 0),
                     Placed(Kind::RedCar, 0, 1, 0, BoardDirection::Top)}));
  engine::Handle<TrafficLight> a = LightAt({0, 0}), b = LightAt({2, 0});
  ASSERT_TRUE(a.IsValid() && b.IsValid());
  // Both were made red: one pulse and one sound each.
  EXPECT_EQ(raised.Count("pulse", a->gameObject().GetInstanceID()), 1);
  EXPECT_EQ(raised.Count("pulse", b->gameObject().GetInstanceID()), 1);
  // Both lights play the same sound, so this count covers the two together, while pulses are
  // counted per light by id.
  EXPECT_EQ(Played(a->ChangingSoundName), 2);
  for (int toggle = 1; toggle <= 3; ++toggle) {
    RunBeside({{0, 1}});
    // After the third change A has 1 + 3 = 4 pulses and the shared sound has played 2 + 3 = 5
    // times.
    EXPECT_EQ(raised.Count("pulse", a->gameObject().GetInstanceID()), 1 + toggle);
    EXPECT_EQ(Played(a->ChangingSoundName), 2 + toggle);
  }
  EXPECT_EQ(raised.Count("pulse", b->gameObject().GetInstanceID()), 1);
  EXPECT_EQ(a->currentState(), State::GreenLight);  // three toggles; B keeps both
  EXPECT_TRUE(b.IsValid());
}

TEST_F(TrafficLightTest, TheTutorialLiftsALightAndPutsItBack) {
  Start(Board(2, 2, {Placed(Kind::TrafficLight, 0, 0)}));
  engine::Handle<TrafficLight> light = LightAt({0, 0});
  ASSERT_TRUE(light.IsValid());
  ObstacleHandle slot;
  ASSERT_TRUE(GridFunctions::TryGetObstacle(level().board, {0, 0}, slot));
  // The call goes through the obstacle slot, not the light's own type, and must still reach the
  // light's renderer.
  slot->SetLayerToTutorial();
  EXPECT_EQ(light->spriteRenderer->sortingLayerName(), "TutorialObstacles");
  slot->SetLayerToNormal();
  EXPECT_EQ(light->spriteRenderer->sortingLayerName(), "Obstacles");
}

}  // namespace
