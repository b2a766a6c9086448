// The rainbow car: the colour it takes from its neighbours, the queue or an obstacle, the run it
// completes, and the runs of the same sweep it must not hide from the match pass.

#include "puzzle/SpecialCarBoard.h"
#include "puzzle/board/ColorFunctions.h"
#include "puzzle/car/RainbowCar.h"
#include "puzzle/states/ProcessState.h"

#include "engine/core/Log.h"

namespace {

// The rainbow car is an ordinary car of colour None with a RainbowCar component on the same
// object. Tests that loop over cases call MakeBoard again, so that no car carries over.
class RainbowCarTest : public SpecialCarBoard {
 protected:
  RainbowCarTest() { MakeBoard(5, 5); }

  // A rainbow car resting at `cell`, each colour set told apart by its tint.
  engine::Handle<RainbowCar> AddRainbow(Vec2Int cell, Direction direction = Direction::Down) {
    engine::Handle<CarController> car = AddCar(cell, CarColor::None, direction);
    auto& rainbow = car->gameObject().AddComponent<RainbowCar>();
    int index = 0;
    for (auto [set, colour] : {std::pair{&rainbow.red, CarColor::Red}, {&rainbow.blue, CarColor::Blue},
                               {&rainbow.green, CarColor::Green}, {&rainbow.yellow, CarColor::Yellow},
                               {&rainbow.gray, CarColor::Gray}, {&rainbow.orange, CarColor::Orange}}) {
      set->color.colorEnum = colour;
      // The increment happens here and the sprite name below uses the new value: red gets 0.1 and
      // "down1", orange 0.6 and "down6".
      set->color.color = engine::Color(0.1f * static_cast<float>(++index), 0, 0, 1);
      set->topToBottomSprite = engine::Sprite::Make("down" + std::to_string(index), {1, 1});
    }
    car->gameObject().SetTag("RainbowCar");
    return engine::MakeHandle(&rainbow);
  }
  // Cars of a colour along a row or column; their lines are marked for matching.
  void Lay(CarColor colour, std::initializer_list<Vec2Int> cells, CarState state = CarState::None) {
    // The lines are marked as well, so that a later match pass reads the cars laid here.
    for (Vec2Int cell : cells) {
      AddCar(cell, colour, Direction::Down, state);
      GridFunctions::MarkAsMatching(board(), cell);
    }
  }
  CarController& Car(const engine::Handle<RainbowCar>& rainbow) { return *rainbow->carControllerScript; }
};

// The cases fix the order of the tests: row pairs first (right, left, one on each side), then
// column pairs, then single cars. The rainbow faces Down, so the car ahead is the one at (2, 3),
// and it beats a single car at the right.
TEST_F(RainbowCarTest, TakesTheColourOfTheFirstTestThatGivesOne) {
  struct Case {
    const char* name;
    std::vector<std::pair<CarColor, std::vector<Vec2Int>>> cars;  // around a rainbow at (2, 2)
    CarColor expected;
    const char* logged;  // "" for none
  };
  const Case cases[] = {
      {"a pair at right wins over a pair at left", {{CarColor::Blue, {{3, 2}, {4, 2}}}, {CarColor::Red, {{0, 2}, {1, 2}}}},
       CarColor::Blue, "right"},
      {"a pair at left", {{CarColor::Red, {{0, 2}, {1, 2}}}, {CarColor::Green, {{3, 2}}}}, CarColor::Red, "left"},
      {"one of a colour on each side", {{CarColor::Blue, {{1, 2}, {3, 2}}}}, CarColor::Blue, "rL"},
      {"a row pair wins over a column pair", {{CarColor::Red, {{2, 3}, {2, 4}}}, {CarColor::Green, {{3, 2}, {4, 2}}}},
       CarColor::Green, "right"},
      {"a pair below", {{CarColor::Red, {{2, 3}, {2, 4}}}, {CarColor::Green, {{2, 1}, {2, 0}}}}, CarColor::Red, ""},
      {"a pair above", {{CarColor::Green, {{2, 1}, {2, 0}}}, {CarColor::Red, {{2, 3}}}}, CarColor::Green, ""},
      {"one above and one below", {{CarColor::Yellow, {{2, 1}, {2, 3}}}}, CarColor::Yellow, ""},
      {"a single car ahead before one at right", {{CarColor::Orange, {{2, 3}}}, {CarColor::Blue, {{3, 2}}}},
       CarColor::Orange, ""},
      {"a single car at right before one at left", {{CarColor::Blue, {{3, 2}}}, {CarColor::Red, {{1, 2}}}},
       CarColor::Blue, ""},
      {"a single car above", {{CarColor::Gray, {{2, 1}}}}, CarColor::Gray, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBoard(5, 5);
    auto rainbow = AddRainbow({2, 2});
    for (const auto& [colour, cells] : c.cars)
      for (Vec2Int cell : cells) Lay(colour, {cell});
    // Opened after the cars are laid, so it holds what the move itself writes.
    engine::ScopedLogCapture log;
    Car(rainbow).CallOnSpecialMove();
    EXPECT_EQ(Car(rainbow).Color.colorEnum, c.expected);
    // As a std::string it compares by content with each word below. For "left" that one must be
    // logged and the other two must not; for "" none of the three may appear.
    const std::string logged = c.logged;
    for (const char* line : {"right", "left", "rL"})
      EXPECT_EQ(log->Contains(line), logged == line) << line;
    // The cars laid by the test do not enter this count: in the first case two blues stand at the
    // right, yet the result is 1, the rainbow car itself.
    EXPECT_EQ(ColorFunctions::GetColorCount(board(), c.expected), 1);
  }
}

// The covered blue at (3, 2) may not count as a pair, but it still matches the blue at (1, 2). The
// red ahead would win if the choice fell through to single cars, so ending up blue shows that the
// two-sided test decided.
TEST_F(RainbowCarTest, ATarpStopsAPairButNotTheSameColourOnBothSides) {
  auto rainbow = AddRainbow({2, 2});
  Lay(CarColor::Blue, {{3, 2}}, CarState::UnderTarp);
  // Set by hand, since no second blue stands at (4, 2); read without regard to the tarp, this 2
  // would log "right".
  board().gridData[3][2]->car->horizontalListCount = 2;  // the pair it stood in before the tarp
  Lay(CarColor::Red, {{2, 3}});
  Lay(CarColor::Blue, {{1, 2}});
  engine::ScopedLogCapture log;
  Car(rainbow).CallOnSpecialMove();
  EXPECT_EQ(Car(rainbow).Color.colorEnum, CarColor::Blue);
  EXPECT_TRUE(log->Contains("rL"));
  EXPECT_FALSE(log->Contains("right"));
}

TEST_F(RainbowCarTest, ReSkinsAsACarOfItsColourAndActsOnce) {
  auto rainbow = AddRainbow({2, 2});
  eng.Step(kFrame);  // its first frame: the frustration bubble takes the rainbow tint
  // A copy, not a reference, so it still holds the rainbow tint after the car changes colour.
  const LevelStateManager::FrustratedCarsDetails shown = Car(rainbow).frustratedCarsDetails;
  ASSERT_EQ(shown.CarColor, Car(rainbow).Color.color);
  manager->frustratedCars = {shown};
  Lay(CarColor::Green, {{3, 2}, {4, 2}});
  Car(rainbow).CallOnSpecialMove();
  CarController& car = Car(rainbow);
  EXPECT_EQ(car.gameObject().tag(), "GreenCar");
  EXPECT_EQ(car.Color.color, rainbow->green.color.color);
  // An angry bubble over it keeps the tint it was shown with, the waiting one too.
  EXPECT_NE(rainbow->green.color.color, shown.CarColor);
  EXPECT_EQ(car.frustratedCarsDetails, shown);
  EXPECT_EQ(manager->frustratedCars, std::vector{shown});
  EXPECT_EQ(car.topToBottomSprite, rainbow->green.topToBottomSprite);
  EXPECT_EQ(car.carSpriteRenderer->sprite(), rainbow->green.topToBottomSprite);
  EXPECT_TRUE(Played("LGBTQA+-WORK-SPECIAL"));

  // A later rest changes nothing.
  Lay(CarColor::Red, {{0, 2}, {1, 2}});
  // The red pair at the left would give Red if the car chose again; the count and the sound must
  // also stay at one.
  car.CallOnSpecialMove();
  EXPECT_EQ(car.Color.colorEnum, CarColor::Green);
  EXPECT_EQ(ColorFunctions::GetColorCount(board(), CarColor::Green), 1);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "LGBTQA+-WORK-SPECIAL"), 1);
}

// Pink is not among the six sets that AddRainbow fills. The car still takes the colour for
// matching, while its tag, sprite and tint stay as they were; none of the six tints is white, so a
// set applied here would show.
TEST_F(RainbowCarTest, AColourWithoutASetKeepsTheRainbowLook) {
  auto rainbow = AddRainbow({2, 2});
  const engine::SpriteRef look = Car(rainbow).topToBottomSprite;
  Lay(CarColor::Pink, {{3, 2}, {4, 2}});
  Car(rainbow).CallOnSpecialMove();
  EXPECT_EQ(Car(rainbow).Color.colorEnum, CarColor::Pink);
  EXPECT_EQ(Car(rainbow).gameObject().tag(), "RainbowCar");
  EXPECT_EQ(Car(rainbow).topToBottomSprite, look);
  EXPECT_EQ(Car(rainbow).Color.color, engine::Color::white());
}

// The colour comes from the back of the queue, and the entry is used up: of red and yellow, yellow
// is taken and red remains.
TEST_F(RainbowCarTest, WithNothingAroundTakesTheLastQueuedCarsColour) {
  manager->tempCarList = {PuzzleTemplates::kRedCar, PuzzleTemplates::kYellowCar};
  auto rainbow = AddRainbow({2, 2});
  Car(rainbow).CallOnSpecialMove();
  EXPECT_EQ(Car(rainbow).Color.colorEnum, CarColor::Yellow);
  EXPECT_EQ(Car(rainbow).gameObject().tag(), "YellowCar");
  EXPECT_EQ(manager->tempCarList, std::vector<std::string>{PuzzleTemplates::kRedCar});
  // Reading the template woke no car: the only yellow counted is the rainbow car.
  EXPECT_EQ(ColorFunctions::GetColorCount(board(), CarColor::Yellow), 1);

  // With the queue empty too, the car keeps its colour.
  manager->tempCarList.clear();
  // Placed at (0, 0), away from the first car at (2, 2), so it has no neighbour to take a colour
  // from.
  auto second = AddRainbow({0, 0});
  Car(second).CallOnSpecialMove();
  EXPECT_EQ(Car(second).Color.colorEnum, CarColor::None);
}

TEST_F(RainbowCarTest, TakesTheColourABreakingObstacleAheadWaitsFor) {
  auto rainbow = AddRainbow({2, 2}, Direction::Left);  // ahead is (1, 2)
  AddObstacle({1, 2}, true, CarColor::Yellow);
  // A queued red makes the order visible: had the queue been asked first, the car would be red and
  // the list empty.
  manager->tempCarList = {PuzzleTemplates::kRedCar};
  Car(rainbow).CallOnSpecialMove();
  EXPECT_EQ(Car(rainbow).Color.colorEnum, CarColor::Yellow);
  EXPECT_EQ(manager->tempCarList.size(), 1u);
}

// The rainbow car has to join what stands on both sides of it, not just the pair that gave the
// colour: with blues at 0, 1, 3 and 4 it fills column 2 and makes one run of five.
TEST_F(RainbowCarTest, CompletesARunOfEachLength) {
  struct Case {
    std::vector<Vec2Int> blues;  // in row 2, the rainbow at (2, 2)
    size_t length;
  };
  const Case cases[] = {{{{1, 2}, {3, 2}}, 3}, {{{0, 2}, {1, 2}}, 3}, {{{1, 2}, {3, 2}, {4, 2}}, 4},
                        {{{0, 2}, {1, 2}, {3, 2}, {4, 2}}, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    MakeBoard(5, 5);
    // Drops the runs left by the case before, so that the move starts with none.
    manager->horizontalList.clear();
    auto rainbow = AddRainbow({2, 2});
    for (Vec2Int cell : c.blues) Lay(CarColor::Blue, {cell});
    Car(rainbow).CallOnSpecialMove();
    // The match pass that follows scans the rainbow car's row.
    manager->horizontalList.clear();
    manager->verticalList.clear();
    ProcessState::ColorMatchCheck(*manager);
    ASSERT_EQ(manager->horizontalList.size(), 1u);
    const ProcessState::Run& run = manager->horizontalList.front();
    EXPECT_EQ(run.size(), c.length);
    // The length alone would not prove that the rainbow car itself is in the run.
    EXPECT_NE(std::find(run.begin(), run.end(), rainbow->carControllerScript), run.end());
  }
}

// The reds in row 0 are a full run before the rainbow car acts in row 3. Its move must leave the
// mark of row 0 standing, or the pass below would find the blue run and miss the red one.
TEST_F(RainbowCarTest, ARunFormedEarlierInTheSweepIsStillFoundByTheMatchPass) {
  Lay(CarColor::Red, {{0, 0}, {1, 0}, {2, 0}});
  auto rainbow = AddRainbow({2, 3});
  Lay(CarColor::Blue, {{3, 3}, {4, 3}});
  Car(rainbow).CallOnSpecialMove();

  // The match pass starts with fresh lists and scans the marked lines.
  manager->horizontalList.clear();
  manager->verticalList.clear();
  ProcessState::ColorMatchCheck(*manager);
  ASSERT_EQ(manager->horizontalList.size(), 2u);
  // Row 0 is found before row 3, so the red run comes first and the blue run with the rainbow car
  // second.
  EXPECT_EQ(manager->horizontalList[0].front()->Color.colorEnum, CarColor::Red);
  EXPECT_EQ(manager->horizontalList[1].size(), 3u);
}

}  // namespace

namespace {

// Plays the same board through the real state instead of calling the pass directly. One frame must
// clear three reds, two blues and the rainbow car, with one destroy animation for each of the six.
TEST_F(RainbowCarTest, TheMatchPassAfterTheRainbowCarRemovesTheEarlierRunToo) {
  Lay(CarColor::Red, {{0, 0}, {1, 0}, {2, 0}});
  auto rainbow = AddRainbow({2, 3});
  Lay(CarColor::Blue, {{3, 3}, {4, 3}});
  Car(rainbow).CallOnSpecialMove();
  manager->GoToState(&manager->processState, nullptr);
  eng.Step(kFrame);
  for (Vec2Int cell : {Vec2Int(0, 0), Vec2Int(1, 0), Vec2Int(2, 0), Vec2Int(2, 3), Vec2Int(3, 3), Vec2Int(4, 3)})
    EXPECT_FALSE(HasCar(cell)) << cell.x << "," << cell.y;
  EXPECT_EQ(destroyAnimations.size(), 6u);
}

}  // namespace
