// The clown car: the cross it clears at the end of the frame it comes to rest in, what it leaves
// alone, and its own removal. Also the removal of a car after the level has finished.

#include "puzzle/SpecialCarBoard.h"
#include "puzzle/car/ClownCar.h"

#include "engine/scene/Assets.h"

namespace {

class ClownCarTest : public SpecialCarBoard {
 protected:
  ClownCarTest() {
    MakeBoard(5, 5);
    if (!eng.assets().HasTemplate("TestBurst"))
      eng.assets().RegisterTemplate("TestBurst", [](engine::Object& o) { o.SetName("TestBurst"); });
  }

  engine::Handle<ClownCar> AddClown(Vec2Int cell) {
    engine::Handle<CarController> car = AddCar(cell, CarColor::None, Direction::Down);
    auto& clown = car->gameObject().AddComponent<ClownCar>();
    clown.particle = "TestBurst";
    return engine::MakeHandle(&clown);
  }
  // The clown comes to rest now; it acts at the end of this frame.
  void Rest(const engine::Handle<ClownCar>& clown) {
    clown->carControllerScript->CallOnSpecialMove();
    eng.Step(kFrame);
  }
};

TEST_F(ClownCarTest, ClearsTheCrossAtTheEndOfTheFrameAndRemovesItself) {
  auto clown = AddClown({2, 2});
  auto right = AddCar({3, 2}, CarColor::Red);
  auto cone = AddObstacle({1, 2}, true);
  auto lockedAbove = AddCar({2, 1}, CarColor::Blue, Direction::Down, CarState::Locked);
  auto special = AddCar({2, 3}, CarColor::None);
  auto far = AddCar({4, 2}, CarColor::Red);
  const int snowBelow = AddSnow({2, 3})->gameObject().GetInstanceID();
  manager->GoToState(&manager->MovementCheckState, nullptr);

  clown->carControllerScript->CallOnSpecialMove();
  EXPECT_TRUE(HasCar({3, 2}));  // nothing before the frame ends
  EXPECT_FALSE(Played("MULLAH-WORK-SPECIAL"));
  eng.Step(kFrame);

  EXPECT_TRUE(Played("MULLAH-WORK-SPECIAL"));
  EXPECT_EQ(eng.assets().liveInstanceCount("TestBurst"), 5u);
  EXPECT_FALSE(HasCar({3, 2}));
  EXPECT_TRUE(Removed(right->gameObject()));
  EXPECT_TRUE(Removed(cone->gameObject()));
  EXPECT_FALSE(HasCar({2, 1}));  // the lock does not protect it
  EXPECT_TRUE(Removed(lockedAbove->gameObject()));
  EXPECT_TRUE(HasCar({2, 3}));  // a car of no colour stays
  EXPECT_FALSE(Removed(special->gameObject()));
  EXPECT_TRUE(HasCar({4, 2}));
  EXPECT_FALSE(HasCar({2, 2}));  // the clown itself
  EXPECT_TRUE(Removed(clown->gameObject()));
  EXPECT_EQ(Melts(snowBelow), 1);
  EXPECT_EQ(manager->currentState, &manager->vfxState);
  EXPECT_EQ(manager->nextState, &manager->MovementCheckState);
  EXPECT_EQ(manager->MovementCheckState.currentDirection, Direction::Down);

  // It acts once: a later rest does nothing.
  const size_t removed = destroyAnimations.size();
  AddCar({3, 2}, CarColor::Red);
  Rest(clown);
  EXPECT_EQ(destroyAnimations.size(), removed);
}

TEST_F(ClownCarTest, LeavesOtherObstaclesAndTheBoardEdgeAlone) {
  auto clown = AddClown({0, 0});
  auto wreck = AddObstacle({1, 0}, false);
  auto below = AddCar({0, 1}, CarColor::Green);
  Rest(clown);
  EXPECT_FALSE(Removed(wreck->gameObject()));
  EXPECT_TRUE(Cell({1, 0}).obstacle.IsValid());
  EXPECT_TRUE(Removed(below->gameObject()));
  EXPECT_EQ(destroyAnimations.size(), 2u);  // the green car and the clown
}

TEST_F(ClownCarTest, SnowUnderTheClownMeltsOnce) {
  const int snow = AddSnow({2, 2})->gameObject().GetInstanceID();
  int raised = 0;
  struct Counter {
    int* raised;
    void On(int) { ++*raised; }
  } counter{&raised};
  EventBroker::OnDestroSnow.Subscribe(&counter, &Counter::On);
  Rest(AddClown({2, 2}));
  EXPECT_EQ(raised, 2);  // the clown's own melt, and again from its removal
  EXPECT_EQ(Melts(snow), 1);
  EventBroker::OnDestroSnow.Unsubscribe(&counter, &Counter::On);
}

TEST_F(ClownCarTest, ACarRemovedAfterTheLevelHasFinishedLeavesTheFinishAlone) {
  auto car = AddCar({1, 1}, CarColor::Red);
  manager->finishState.finishState = FinishState::FinishStates::Win;
  manager->GoToState(&manager->finishState, nullptr);
  car->gameObject().GetComponent<CarDestruction>()->DestroyCar(0);
  EXPECT_FALSE(HasCar({1, 1}));
  EXPECT_TRUE(Removed(car->gameObject()));
  EXPECT_EQ(manager->currentState, &manager->finishState);
}

}  // namespace
