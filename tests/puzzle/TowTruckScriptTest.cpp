// The tow truck: the colour it picks around itself or from the queue, the lasers that take every
// car of that colour not under a tarp, and its work animation, which holds the turn until the
// truck is gone.

#include "puzzle/SpecialCarBoard.h"
#include "puzzle/animation/GameAnimationManager.h"
#include "puzzle/car/TowTruckScript.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"

namespace {

using Ulvren::CarColor;

struct Eliminations {
  std::vector<CarColor> colours;
  void On(CarColor colour, engine::Vec2, const bus::SceneObject&) { colours.push_back(colour); }
};

class TowTruckScriptTest : public SpecialCarBoard {
 protected:
  TowTruckScriptTest() {
    MakeBoard(5, 5);
    EventBroker::OnElimainateAColor.Subscribe(&eliminations, &Eliminations::On);
  }

  engine::Handle<TowTruckScript> AddTruck(Vec2Int cell, Direction direction = Direction::Down) {
    engine::Handle<CarController> car = AddCar(cell, CarColor::None, direction);
    auto& animator = car->gameObject().AddComponent<engine::Animator>();
    animator.SetController(std::string("TowTruck"));
    animator.SetEnabled(false);
    auto& truck = car->gameObject().AddComponent<TowTruckScript>();
    truck.specialMoveEffect = PuzzleTemplates::kTowTruckLaser;
    return engine::MakeHandle(&truck);
  }

  Eliminations eliminations;
};

TEST_F(TowTruckScriptTest, PicksTheColourAheadFirstThenAroundThenTheQueue) {
  struct Lay {
    Vec2Int cell;
    CarColor colour;
    CarState state = CarState::None;
  };
  struct Case {
    const char* name;
    std::vector<Lay> cars;
    CarColor obstacleAhead;  // a breaking obstacle ahead waiting for this colour; None for none
    CarColor expected;
  };
  // The truck stands at (2, 2) facing down, so ahead is (2, 3).
  const Case cases[] = {
      {"a car ahead wins over pairs beside", {{{2, 3}, CarColor::Red}, {{3, 2}, CarColor::Blue}, {{4, 2}, CarColor::Blue}},
       CarColor::None, CarColor::Red},
      {"a tarp does not stop the choice", {{{2, 3}, CarColor::Red, CarState::UnderTarp}, {{3, 2}, CarColor::Blue}},
       CarColor::None, CarColor::Red},
      {"an obstacle ahead waiting for a colour", {{{1, 2}, CarColor::Blue}}, CarColor::Green, CarColor::Green},
      {"right before left", {{{1, 2}, CarColor::Blue}, {{3, 2}, CarColor::Yellow}}, CarColor::None, CarColor::Yellow},
      {"left before below and above", {{{1, 2}, CarColor::Orange, CarState::Locked}, {{2, 1}, CarColor::Red}},
       CarColor::None, CarColor::Orange},
      {"above, past a colourless car", {{{3, 2}, CarColor::None}, {{2, 1}, CarColor::Gray}}, CarColor::None,
       CarColor::Gray},
      {"nothing around: the last queued car", {}, CarColor::None, CarColor::Green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBoard(5, 5);
    eliminations.colours.clear();
    manager->tempCarList = {PuzzleTemplates::kRedCar, PuzzleTemplates::kGreenCar};
    auto truck = AddTruck({2, 2});
    for (const Lay& lay : c.cars) AddCar(lay.cell, lay.colour, Direction::Left, lay.state);
    if (c.obstacleAhead != CarColor::None) AddObstacle({2, 3}, true, c.obstacleAhead);
    EXPECT_EQ(truck->EliminateTheColor(), c.expected);
    EXPECT_EQ(eliminations.colours, std::vector<CarColor>{c.expected});
    EXPECT_EQ(manager->tempCarList.size(), 2u);  // the queue keeps its cars
  }

  // With nothing at all to take, nothing is sent.
  MakeBoard(5, 5);
  eliminations.colours.clear();
  manager->tempCarList.clear();
  EXPECT_EQ(AddTruck({2, 2})->EliminateTheColor(), CarColor::None);
  EXPECT_TRUE(eliminations.colours.empty());
}

TEST_F(TowTruckScriptTest, ItsWorkTakesEveryCarOfTheColourAndHoldsTheTurnUntilItIsGone) {
  eng.CreateObject("Game Animations").AddComponent<GameAnimationManager>();
  auto truck = AddTruck({2, 2});
  const int truckId = truck->GetInstanceID();
  const engine::ObjectHandle truckObject = truck->gameObject().handle();
  std::vector<engine::Handle<CarController>> blues = {AddCar({2, 3}, CarColor::Blue), AddCar({0, 0}, CarColor::Blue),
                                                      AddCar({4, 4}, CarColor::Blue, Direction::Top, CarState::Locked)};
  auto covered = AddCar({0, 4}, CarColor::Blue, Direction::Down, CarState::UnderTarp);
  auto red = AddCar({1, 1}, CarColor::Red);

  truck->carControllerScript->CallOnSpecialMove();
  EXPECT_TRUE(truck->animator->enabled());
  EXPECT_EQ(truck->animator->currentStateName(), "Down");
  EXPECT_EQ(Count("TowTruckAnimation"), 1);
  EXPECT_EQ(manager->movingCars, std::vector<int>{truckId});
  EXPECT_TRUE(Played("TOW-TRUCK-WORK-SPECIAL"));
  truck->carControllerScript->CallOnSpecialMove();  // it acts once
  EXPECT_EQ(Count("TowTruckAnimation"), 1);

  StepSeconds(0.45);  // the clip has sent the colour: three lasers fly
  EXPECT_EQ(eliminations.colours, std::vector<CarColor>{CarColor::Blue});
  EXPECT_EQ(Count("TowTruckLaser"), 3);
  StepSeconds(0.45);
  EXPECT_EQ(Count("TowTruckLaser"), 0);
  for (const auto& blue : blues) EXPECT_TRUE(Removed(blue->gameObject()));
  EXPECT_TRUE(HasCar({0, 4}));
  EXPECT_FALSE(Removed(covered->gameObject()));
  EXPECT_TRUE(HasCar({1, 1}));
  EXPECT_EQ(Count("TowTruckAnimation"), 1);  // the truck still works

  StepSeconds(1.5);  // the clip ends the truck's stay; its removal lets the turn go on
  EXPECT_FALSE(truckObject.IsValid());
  EXPECT_EQ(Count("TowTruckAnimation"), 0);
  EXPECT_TRUE(std::find(manager->movingCars.begin(), manager->movingCars.end(), truckId) == manager->movingCars.end());
  EXPECT_FALSE(HasCar({2, 2}));
  EXPECT_FALSE(Removed(red->gameObject()));
}

TEST_F(TowTruckScriptTest, ATruckThatNeverActedReleasesNothingOfOthers) {
  manager->OnEffectStart("TowTruckAnimation");  // another truck at work
  auto truck = AddTruck({2, 2});
  eng.Destroy(&truck->gameObject());
  eng.Step(kFrame);
  EXPECT_EQ(Count("TowTruckAnimation"), 1);
}

}  // namespace

namespace {

// Without a work animation it can play (no animator content), the truck does its work at once
// rather than holding the turn for good.
TEST_F(TowTruckScriptTest, WithoutAWorkAnimationTheWorkIsDoneAtOnce) {
  eng.CreateObject("Game Animations").AddComponent<GameAnimationManager>();
  auto truck = AddTruck({2, 2});
  truck->animator->SetController(std::shared_ptr<const engine::AnimatorController>());
  const engine::ObjectHandle truckObject = truck->gameObject().handle();
  const engine::ObjectHandle blue = AddCar({2, 3}, CarColor::Blue)->gameObject().handle();

  engine::ScopedLogCapture log;
  truck->carControllerScript->CallOnSpecialMove();
  EXPECT_TRUE(log->Contains("no work animation"));
  EXPECT_EQ(eliminations.colours, std::vector<CarColor>{CarColor::Blue});
  StepSeconds(1.0);
  EXPECT_FALSE(blue.IsValid());
  EXPECT_FALSE(HasCar({2, 3}));
  EXPECT_FALSE(truckObject.IsValid());
  EXPECT_EQ(Count("TowTruckAnimation"), 0);
  EXPECT_EQ(Count("TowTruckLaser"), 0);
  EXPECT_TRUE(manager->movingCars.empty());
}

}  // namespace
