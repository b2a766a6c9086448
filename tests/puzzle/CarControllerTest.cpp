// The car: a car destroyed while it drives leaves the moving-cars list, so the transition goes on.

#include "puzzle/car/CarController.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/Engine.h"
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CarControllerTest, ACarDestroyedWhileMovingLeavesTheMovingCarsAndTheTransitionGoesOn) {
  EventBroker::ResetAllForTests();
  {
    engine::Engine eng;
    engine::Random random{1};
    auto& manager = eng.CreateObject("Level State Manager").AddComponent<LevelStateManager>();
    manager.SetRandom(&random);
    eng.Step(1.0f / 60.0f);
    engine::Object& car = eng.CreateObject("Car");
    car.AddComponent<CarController>();
    engine::Object& other = eng.CreateObject("Other car");
    other.AddComponent<CarController>();
    const int id = car.GetInstanceID();
    manager.movingCars = {id, other.GetInstanceID()};
    manager.GoToState(&manager.transitionState, nullptr);

    eng.Destroy(&car);
    eng.Step(1.0f / 60.0f);
    EXPECT_EQ(manager.movingCars, std::vector<int>{other.GetInstanceID()});
    EXPECT_EQ(manager.currentState, &manager.transitionState);

    eng.Destroy(&other);
    eng.StepFrames(2);
    EXPECT_TRUE(manager.movingCars.empty());
    EXPECT_NE(manager.currentState, &manager.transitionState);
  }
  EventBroker::ResetAllForTests();
}

}  // namespace
