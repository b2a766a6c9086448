// The police car: the line it clears to the first missing cell, the growing delay of each cell,
// its drive, and how it holds the turn loop until it is gone.

#include "puzzle/SpecialCarBoard.h"
#include "puzzle/car/PoliceScript.h"

namespace {

constexpr float kSpeed = 0.1f;
constexpr float kDestroySpeed = 0.05f;

class PoliceScriptTest : public SpecialCarBoard {
 protected:
  PoliceScriptTest() { MakeBoard(6, 6); }

  // A police car on its cell; it acts on its first frame, at the next step.
  engine::Handle<PoliceScript> AddPolice(Vec2Int cell, Direction direction, float speed = kSpeed,
                                         float destroySpeed = kDestroySpeed) {
    engine::Handle<CarController> car = AddCar(cell, CarColor::None, direction);
    auto& police = car->gameObject().AddComponent<PoliceScript>();
    police.speed = speed;
    police.destroySpeed = destroySpeed;
    return engine::MakeHandle(&police);
  }
};

TEST_F(PoliceScriptTest, ClearsItsLineToTheEdgeOneCellAfterAnother) {
  auto police = AddPolice({2, 0}, Direction::Down);
  const int id = police->gameObject().GetInstanceID();
  const int snowUnder = AddSnow({2, 0})->gameObject().GetInstanceID();
  auto cone = AddObstacle({2, 2}, true);
  auto red = AddCar({2, 3}, CarColor::Red);
  auto wreck = AddObstacle({2, 4}, false);
  auto special = AddCar({2, 5}, CarColor::None);
  auto beside = AddCar({3, 3}, CarColor::Red);
  manager->GoToState(&manager->waitForInputState, nullptr);

  eng.Step(kFrame);  // its first frame
  const double start = eng.time().time;
  EXPECT_TRUE(Played("Line-Clear"));
  EXPECT_EQ(Count("Police"), 1);
  EXPECT_EQ(manager->movingCars, std::vector<int>{id});
  EXPECT_EQ(manager->currentState, &manager->transitionState);
  EXPECT_EQ(police->destroyCount, 7);  // rows 0 to 5 and the cell past the edge

  // Cell k of the line goes after k × destroySpeed.
  auto until = [&](double seconds) {
    while (eng.time().time - start < seconds - 1e-6) eng.Step(kFrame);
  };
  until(1 * kDestroySpeed - kFrame);
  EXPECT_EQ(Melts(snowUnder), 0);
  until(1 * kDestroySpeed + kFrame);
  EXPECT_EQ(Melts(snowUnder), 1);
  until(3 * kDestroySpeed + kFrame);
  EXPECT_FALSE(cone.IsValid());
  EXPECT_TRUE(HasCar({2, 3}));
  until(4 * kDestroySpeed + kFrame);
  EXPECT_FALSE(HasCar({2, 3}));
  EXPECT_TRUE(Removed(red->gameObject()));
  // While it drives, the removals' effects wait does not let the turn go on.
  EXPECT_EQ(Count("Police"), 1);

  // Six cells of drive to the cell past the edge.
  until(6 * kSpeed - 3 * kFrame);
  EXPECT_TRUE(police.IsValid());
  until(6 * kSpeed + 2 * kFrame);
  EXPECT_FALSE(police.IsValid());
  EXPECT_EQ(Count("Police"), 0);
  EXPECT_TRUE(manager->movingCars.empty());
  EXPECT_FALSE(HasCar({2, 0}));
  EXPECT_TRUE(Cell({2, 4}).obstacle.IsValid());  // the wrecked car stays
  EXPECT_FALSE(Removed(wreck->gameObject()));
  EXPECT_TRUE(HasCar({2, 5}));  // a car of no colour is passed over
  EXPECT_FALSE(Removed(special->gameObject()));
  EXPECT_TRUE(HasCar({3, 3}));
  EXPECT_FALSE(Removed(beside->gameObject()));
}

TEST_F(PoliceScriptTest, AHoleEndsTheLineAndTheDrive) {
  struct Case {
    Direction direction;
    Vec2Int start, hole, beyond;
  };
  const Case cases[] = {{Direction::Down, {1, 0}, {1, 4}, {1, 5}},
                        {Direction::Top, {1, 5}, {1, 1}, {1, 0}},
                        {Direction::Left, {5, 2}, {1, 2}, {0, 2}},
                        {Direction::Right, {0, 2}, {4, 2}, {5, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    MakeBoard(6, 6);
    Hole(c.hole);
    auto police = AddPolice(c.start, c.direction);
    auto beyond = AddCar(c.beyond, CarColor::Blue);
    eng.Step(kFrame);
    EXPECT_EQ(police->destroyCount, 5);
    StepSeconds(4 * kSpeed + 3 * kFrame);
    EXPECT_FALSE(police.IsValid());
    EXPECT_TRUE(HasCar(c.beyond));
    EXPECT_FALSE(Removed(beyond->gameObject()));
  }
}

TEST_F(PoliceScriptTest, WhenClearingIsSlowerThanTheDriveTheFarEndIsNotCleared) {
  AddPolice({0, 0}, Direction::Right, 0.05f, 0.1f);
  auto near = AddCar({1, 0}, CarColor::Green);
  auto far = AddCar({5, 0}, CarColor::Green);
  eng.Step(kFrame);
  StepSeconds(1.0);
  EXPECT_TRUE(Removed(near->gameObject()));
  EXPECT_FALSE(Removed(far->gameObject()));
  EXPECT_TRUE(HasCar({5, 0}));
  EXPECT_EQ(Count("Police"), 0);
}

TEST_F(PoliceScriptTest, AfterTheDriveTheSweepStartsAgainFromDown) {
  AddPolice({0, 0}, Direction::Right);
  manager->MovementCheckState.currentDirection = Direction::Left;
  eng.Step(kFrame);
  EXPECT_EQ(manager->currentState, &manager->transitionState);
  for (int frame = 0; frame < 60 && Count("Police") > 0; ++frame) {
    eng.Step(kFrame);
    if (Count("Police") > 0) {
      EXPECT_EQ(manager->currentState, &manager->transitionState);
    }
  }
  EXPECT_EQ(Count("Police"), 0);
  EXPECT_EQ(manager->currentState, &manager->MovementCheckState);
  EXPECT_EQ(manager->MovementCheckState.currentDirection, Direction::Down);
  EXPECT_TRUE(manager->movingCars.empty());
}

}  // namespace
