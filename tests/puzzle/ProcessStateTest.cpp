// Matching: colour runs in columns and rows, the stretch counts each car keeps, and the run score.

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/states/ProcessState.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Vec2Int;
using Ulvren::CarColor;

// The two layer methods are empty so that the obstacle can be created. A red car sharing its cell
// is left out of the count, so "rrsrr." gives two stretches of two and no run.
class Sleep : public DynamicObstacle {
 public:
  void SetLayerToTutorial() override {}
  void SetLayerToNormal() override {}
};

struct Scores {
  std::vector<int> numbers;
  std::vector<engine::Vec3> places;
  void Show(int number, engine::Vec3 place, engine::Color) {
    numbers.push_back(number);
    places.push_back(place);
  }
};

class ProcessStateTest : public ::testing::Test {
 protected:
  // Clears the broker before subscribing, so that handlers from an earlier test do not hear this
  // one. Each cell gets its own GridData, since Lay dereferences the cell it writes to.
  ProcessStateTest() {
    EventBroker::ResetAllForTests();
    EventBroker::ShowScoreNumberAtLocation.Subscribe(&scores, &Scores::Show);
    manager = &eng.CreateObject("Level State Manager").AddComponent<LevelStateManager>();
    manager->SetRandom(&random);
    eng.Step(1.0f / 60.0f);
    manager->board.CreateGrid(6, 6);
    for (auto& column : manager->board.gridData)
      for (auto& cell : column) cell = std::make_shared<GridData>();
  }
  // The body runs before the members are destroyed, so the broker lets go of its pointer to scores
  // while scores still exists.
  ~ProcessStateTest() override { EventBroker::ResetAllForTests(); }

  // 'r' red, 'b' blue, 'n' a car of no colour, 's' a red car asleep, '.' no car; laid from `first`
  // by `step`.
  std::vector<engine::Handle<CarController>> Lay(const std::string& cars, Vec2Int first, Vec2Int step) {
    // Gets one entry per character, an empty handle for '.', so that index k in the string is
    // index k in the result.
    std::vector<engine::Handle<CarController>> laid;
    Vec2Int cell = first;
    for (char c : cars) {
      engine::Handle<CarController> car;
      if (c != '.') {
        engine::Object& object = eng.CreateObject("car");
        // Rows count downward while world y counts upward: cell (2, 2) stands at (2, −2), the
        // place the score test expects.
        object.transform().SetPosition(engine::Vec3(static_cast<float>(cell.x), static_cast<float>(-cell.y), 0));
        car = engine::MakeHandle(&object.AddComponent<CarController>());
        car->Color.colorEnum = c == 'b' ? CarColor::Blue : c == 'n' ? CarColor::None : CarColor::Red;
        GridData& data = *manager->board.gridData[cell.x][cell.y];
        data.car = car;
        if (c == 's') data.obstacle = engine::MakeHandle(&eng.CreateObject("sleep").AddComponent<Sleep>());
        // ColorMatchCheck reads marked lines, so a car laid without its mark could go unseen.
        GridFunctions::MarkAsMatching(manager->board, cell);
      }
      laid.push_back(car);
      cell = Vec2Int(cell.x + step.x, cell.y + step.y);
    }
    return laid;
  }

  engine::Engine eng;
  engine::Random random{1};
  Scores scores;
  LevelStateManager* manager = nullptr;
};

// Shorter stretches than three leave a count but no run. In "rrnr.." the car of no colour ends the
// stretch of two, so the last red counts 1; "brrrrb" gives one run of 4 between two single blues.
TEST_F(ProcessStateTest, StretchesOfALineGiveRunsAndCounts) {
  struct Case {
    const char* cars;
    int runs;
    std::vector<int> counts;  // per cell; 0 where no car or not counted
  };
  const Case cases[] = {
      {"rrrbbb", 2, {3, 3, 3, 3, 3, 3}},
      {"rrnr..", 0, {2, 2, 0, 1, 0, 0}},
      {"rrsrr.", 0, {2, 2, 0, 2, 2, 0}},
      {"brrrrb", 1, {1, 4, 4, 4, 4, 1}},
  };
  for (bool vertical : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.cars) + (vertical ? " down a column" : " along a row"));
      // Overwrites the cells in place, which takes the cars of the case before off the board.
      for (auto& column : manager->board.gridData)
        for (auto& cell : column) *cell = GridData{};
      manager->verticalList.clear();
      manager->horizontalList.clear();
      auto cars = Lay(c.cars, vertical ? Vec2Int(2, 0) : Vec2Int(0, 2), vertical ? Vec2Int(0, 1) : Vec2Int(1, 0));
      ProcessState::ColorMatchCheck(*manager);
      // The pass has to use up the marks that Lay set; OR-ing the masks tests both directions at
      // once.
      EXPECT_EQ(manager->board.matchingXs | manager->board.matchingYs, 0u);
      EXPECT_EQ((vertical ? manager->verticalList : manager->horizontalList).size(), static_cast<size_t>(c.runs));
      EXPECT_TRUE((vertical ? manager->horizontalList : manager->verticalList).empty());
      for (size_t k = 0; k < cars.size(); ++k)
        if (!cars[k].empty()) {
          EXPECT_EQ(vertical ? cars[k]->verticalListCount : cars[k]->horizontalListCount, c.counts[k]) << k;
        }
    }
  }
}

TEST_F(ProcessStateTest, AMarkedLineIsReadWholeWhateverTheOtherDirectionsMarksAndAfreshEachPass) {
  auto row = Lay("rrr", {0, 2}, {1, 0});
  // The last blue lands on (4, 2), in row 2 as well, but the gap at (3, 2) keeps it apart from the
  // three reds.
  Lay("bbb", {4, 0}, {0, 1});
  // Replaces the marks Lay left, so that exactly the lines named by the bits are scanned.
  auto pass = [&](uint32_t columns, uint32_t rows) {
    manager->verticalList.clear();
    manager->horizontalList.clear();
    manager->board.matchingXs = columns;
    manager->board.matchingYs = rows;
    ProcessState::ColorMatchCheck(*manager);
  };
  pass(0, 1u << 2);  // row 2 alone: its cells stand in columns that are not marked
  EXPECT_EQ(manager->horizontalList.size(), 1u);
  EXPECT_TRUE(manager->verticalList.empty());
  pass(1u << 4, 0);  // column 4 alone
  EXPECT_EQ(manager->verticalList.size(), 1u);
  EXPECT_TRUE(manager->horizontalList.empty());
  // Row 2 now reads red, blue, red, so the first car's count must fall from 3 to 1.
  row[1]->Color.colorEnum = CarColor::Blue;  // what the pass before read is not what this one sees
  pass(0, 1u << 2);
  EXPECT_TRUE(manager->horizontalList.empty());
  EXPECT_EQ(row[0]->horizontalListCount, 1);
}

// The arms meet at (2, 2), the second car of both runs. The first run scores 150 and the second
// 300, twice as much, because it is the second group of the turn.
TEST_F(ProcessStateTest, APlusGivesOneRunEachWayAndRunsScoreByTheirPlaceInTheTurn) {
  Lay("rrr", {1, 2}, {1, 0});
  Lay("r", {2, 1}, {0, 1});
  Lay("r", {2, 3}, {0, 1});
  ProcessState::ColorMatchCheck(*manager);
  ASSERT_EQ(manager->horizontalList.size(), 1u);
  ASSERT_EQ(manager->verticalList.size(), 1u);
  EXPECT_EQ(manager->horizontalList[0][1], manager->verticalList[0][1]);  // the middle car is in both

  ProcessState::ShowMatchScore(*manager, manager->horizontalList[0]);
  ProcessState::ShowMatchScore(*manager, manager->verticalList[0]);
  EXPECT_EQ(scores.numbers, (std::vector<int>{150, 300}));
  EXPECT_FLOAT_EQ(scores.places[0].x, 2.0f);
  EXPECT_FLOAT_EQ(scores.places[0].y, -2.0f);

  // Filled with copies of one handle, as the length is what changes the score. Setting the group
  // count to 0 before each call scores it as the first group of a turn.
  const ProcessState::Run four(4, manager->horizontalList[0][0]), five(5, manager->horizontalList[0][0]);
  manager->numberOfCarGroupsMatched = 0;
  ProcessState::ShowMatchScore(*manager, four);
  manager->numberOfCarGroupsMatched = 0;
  ProcessState::ShowMatchScore(*manager, five);
  EXPECT_EQ(scores.numbers, (std::vector<int>{150, 300, 240, 350}));
}

}  // namespace

namespace {

// Keeps several events in one list, so a test can compare their order too; the prefixes tell apart
// events that carry the same kind of name. SpecialCar gives the same answer whatever type is asked
// for.
struct Sounds {
  std::vector<std::string> heard;
  int specialCarAnswer = -1;
  void Sound(const std::string& name) { heard.push_back(name); }
  void Group(const std::string& name) { heard.push_back("group " + name); }
  void Cheer(const std::string& name) { heard.push_back("cheer " + name); }
  void Moves(int amount) { heard.push_back("moves " + std::to_string(amount)); }
  int SpecialCar(Ulvren::SpecialCarType) { return specialCarAnswer; }
};

// A run of four swaps the reward for the rainbow car when the answer is 0 and keeps it when the
// answer is −1. A run of six plays the sound of five and adds 5 moves.
TEST_F(ProcessStateTest, LongRunsPlayTheirSoundsAndGiveTheirBonus) {
  struct Case {
    size_t length;
    int rainbowAnswer;
    std::vector<std::string> heard;
    std::string reward;
  };
  const Case cases[] = {
      {4, -1, {"MATCH4", "cheer CHEERING-GROUP"}, "garage"},
      {4, 0, {"MATCH4", "cheer CHEERING-GROUP"}, "Rainbow"},
      {6, 3, {"MATCH5", "cheer CHEERING-GROUP", "moves 5"}, "garage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Sounds sounds;
    sounds.specialCarAnswer = c.rainbowAnswer;
    EventBroker::PlaySound.Subscribe(&sounds, &Sounds::Sound);
    EventBroker::PlaySoundGroup.Subscribe(&sounds, &Sounds::Group);
    EventBroker::PlayCheeringGroup.Subscribe(&sounds, &Sounds::Cheer);
    EventBroker::AddCarToCarListWithAnimation.Subscribe(&sounds, &Sounds::Moves);
    EventBroker::GetSpecialCar.Subscribe(&sounds, &Sounds::SpecialCar);
    // Set again for each case, because a case may have replaced the reward.
    manager->reward = "garage";
    manager->rainbowCar = "Rainbow";
    ProcessState::PlayMatchSound(*manager, ProcessState::Run(c.length));
    EXPECT_EQ(sounds.heard, c.heard);
    EXPECT_EQ(manager->reward, c.reward);
    // The recorder dies at the end of this iteration, so its handlers must be gone before the next
    // case sends events.
    EventBroker::PlaySound.Unsubscribe(&sounds, &Sounds::Sound);
    EventBroker::PlaySoundGroup.Unsubscribe(&sounds, &Sounds::Group);
    EventBroker::PlayCheeringGroup.Unsubscribe(&sounds, &Sounds::Cheer);
    EventBroker::AddCarToCarListWithAnimation.Unsubscribe(&sounds, &Sounds::Moves);
    EventBroker::GetSpecialCar.Unsubscribe(&sounds, &Sounds::SpecialCar);
  }
}

// One in five of 500 is 100 cheers, with a standard deviation of about 9, so the bounds of 50 and
// 150 leave wide room for chance.
TEST_F(ProcessStateTest, ARunOfThreeCheersAboutOneTimeInFive) {
  Sounds sounds;
  EventBroker::PlaySoundGroup.Subscribe(&sounds, &Sounds::Group);
  EventBroker::PlayCheeringGroup.Subscribe(&sounds, &Sounds::Cheer);
  for (int i = 0; i < 500; ++i) ProcessState::PlayMatchSound(*manager, ProcessState::Run(3));
  const auto cheers = std::count(sounds.heard.begin(), sounds.heard.end(), "cheer CHEERING-GROUP");
  EXPECT_EQ(std::count(sounds.heard.begin(), sounds.heard.end(), "group MATCH3-GROUP"), 500);
  EXPECT_GT(cheers, 50);
  EXPECT_LT(cheers, 150);
}

}  // namespace
