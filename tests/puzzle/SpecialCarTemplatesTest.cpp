// The shipped templates of the special cars and the roller carry their behaviours: the police car
// drives itself (no Movement), the tow truck's work animation waits until the truck acts, the
// rainbow car can wear every car colour, and cones carry the tag the clearing cars break.

#include "puzzle/car/CarController.h"
#include "puzzle/car/CarDestruction.h"
#include "puzzle/car/ClownCar.h"
#include "puzzle/car/Movement.h"
#include "puzzle/car/PoliceScript.h"
#include "puzzle/car/RainbowCar.h"
#include "puzzle/car/RollerCar.h"
#include "puzzle/car/SpecialCarFunctions.h"
#include "puzzle/car/TowTruckScript.h"
#include "puzzle/core/PuzzleTemplates.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"

#include <gtest/gtest.h>

namespace {

// Builds objects from the registered templates, with no board or level manager, and inspects the
// components, tags and starting states they come with. The constructor registers the templates
// with the engine's assets, which has to happen before Make can instantiate a key. The event bus
// is shared by the whole process, so it is reset on both sides of each test.
class SpecialCarTemplatesTest : public ::testing::Test {
 protected:
  SpecialCarTemplatesTest() {
    EventBroker::ResetAllForTests();
    PuzzleTemplates::Register(eng.assets());
  }
  ~SpecialCarTemplatesTest() override { EventBroker::ResetAllForTests(); }
  // The key is printed on failure, which tells which template could not be built.
  engine::Object& Make(const std::string& key) {
    engine::Object* made = eng.assets().Instantiate(key);
    EXPECT_NE(made, nullptr) << key;
    return *made;
  }
  engine::Engine eng;
};

TEST_F(SpecialCarTemplatesTest, EachSpecialCarCarriesItsBehaviour) {
  struct Case {
    const std::string* key;
    // Whether the template should have a Movement component.
    bool sweepDriven;
    // A plain function pointer, so each row can test for a different component type with a lambda
    // that captures nothing.
    bool (*hasBehaviour)(const engine::Object&);
  };
  const Case cases[] = {
      {&PuzzleTemplates::kRainbowCar, true, [](const engine::Object& o) { return o.GetComponent<RainbowCar>() != nullptr; }},
      {&PuzzleTemplates::kClownCar, true, [](const engine::Object& o) { return o.GetComponent<ClownCar>() != nullptr; }},
      {&PuzzleTemplates::kPoliceCar, false, [](const engine::Object& o) { return o.GetComponent<PoliceScript>() != nullptr; }},
      {&PuzzleTemplates::kTowTruck, true, [](const engine::Object& o) { return o.GetComponent<TowTruckScript>() != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.key);
    engine::Object& car = Make(*c.key);
    EXPECT_TRUE(c.hasBehaviour(car));
    // Compared both ways: a missing Movement fails the sweep-driven cars, and an unwanted one
    // fails the police car.
    EXPECT_EQ(car.GetComponent<Movement>() != nullptr, c.sweepDriven);
    ASSERT_NE(car.GetComponent<CarController>(), nullptr);
    EXPECT_NE(car.GetComponent<CarDestruction>(), nullptr);
    // Special cars start without a colour of their own.
    EXPECT_EQ(car.GetComponent<CarController>()->Color.colorEnum, Ulvren::CarColor::None);
  }
}

TEST_F(SpecialCarTemplatesTest, TheTowTrucksWorkWaitsAndTheRainbowCarWearsEveryColour) {
  engine::Object& truck = Make(PuzzleTemplates::kTowTruck);
  const TowTruckScript& script = *truck.GetComponent<TowTruckScript>();
  ASSERT_TRUE(script.animator.IsValid());
  // The animator must be present but switched off, so no work animation plays on a truck that has
  // just been made.
  EXPECT_FALSE(script.animator->enabled());
  for (const char* state : {"Down", "Left", "Up", "Right"}) EXPECT_TRUE(script.animator->HasState(state)) << state;
  // The effect is held by name, so the name has to match a registered template.
  EXPECT_TRUE(eng.assets().HasTemplate(script.specialMoveEffect));

  engine::Object& rainbow = Make(PuzzleTemplates::kRainbowCar);
  const RainbowCar& paint = *rainbow.GetComponent<RainbowCar>();
  using Ulvren::CarColor;
  // Each paint set is paired with the colour it must carry, which catches two sets swapped by
  // mistake as well as a missing sprite.
  const std::pair<const RainbowCar::ColorSet*, CarColor> sets[] = {
      {&paint.red, CarColor::Red},       {&paint.blue, CarColor::Blue}, {&paint.green, CarColor::Green},
      {&paint.yellow, CarColor::Yellow}, {&paint.gray, CarColor::Gray}, {&paint.orange, CarColor::Orange}};
  for (const auto& [set, colour] : sets) {
    EXPECT_EQ(set->color.colorEnum, colour);
    EXPECT_TRUE(set->topToBottomSprite && set->rightToLeftSprite && set->bottomToTopSprite);
  }
  ASSERT_TRUE(paint.jokerEffect.IsValid());
  // The effect object exists from the start but stays inactive.
  EXPECT_FALSE(paint.jokerEffect->activeSelf());
}

TEST_F(SpecialCarTemplatesTest, TheRollerIsARollerAndConesCarryTheirTag) {
  EXPECT_NE(Make(PuzzleTemplates::kRollerCar).GetComponent<RollerCar>(), nullptr);
  // Each of the three cone sizes needs the tag, since it is the tag and not the object's name that
  // CompareTag looks at.
  for (int size = 1; size <= 3; ++size)
    EXPECT_TRUE(Make(PuzzleTemplates::ConeOf(size, 0)).CompareTag(SpecialCarFunctions::kConeTag)) << size;
  // The wrecked car must lack the tag, or a tag check could not tell it from a cone.
  EXPECT_FALSE(Make(PuzzleTemplates::kWreckedCar).CompareTag(SpecialCarFunctions::kConeTag));
}

}  // namespace
