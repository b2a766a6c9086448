// Whole levels played headless, frame by frame, with taps on start points through the touch
// input and the game's own level screen: what the screen is told, the saved progress and the
// hearts at the end.

#include "puzzle/LevelFixture.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"

#include "foundation/currency/GarageCurrencyManager.h"
#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/data_managers/DataManager.h"
#include "foundation/data_managers/LevelDataManager.h"
#include "foundation/services/ServiceLocator.h"
#include "menu/StatManager.h"
#include "menu/WinStreakManager.h"

#include "engine/core/Random.h"
#include "engine/storage/Storage.h"

namespace {

using Kind = GridGameObjects::KindOfGameObject;
using Compilation = Ulvren::GameProgressData::Compilation;
using engine::Vec2Int;

struct Hearts {
  int spent = 0;
  Ulvren::CurrencyRespone Spend() {
    ++spent;
    return {true, 0};
  }
};

class LevelPlayTest : public LevelFixture {
 protected:
  LevelPlayTest() { realScreen = true; }
  void SetUp() override {
    LevelFixture::SetUp();
    EventBroker::SubtractEnergyRequest.Subscribe(&hearts, &Hearts::Spend);
  }

  // Plays `record` as level `index` up to its first wait state.
  void Start(std::shared_ptr<LevelsType> record, int index = 0) {
    Play(std::move(record), index);
    ASSERT_TRUE(RunUntilState(&level().waitForInputState));
  }
  // A tap on a start point (after what a tutorial step asks for first), then frames until the
  // turn is over: the wait state again, or the level's end.
  void Turn(Vec2Int startPoint) {
    FollowTutorialButtons();
    BaseState* wait = level().currentState;
    Tap(startPoint);
    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState != wait; }, 120));
    ASSERT_TRUE(eng.RunUntil(
        [&] { return level().currentState == level().WaitStateOfLevelType() || level().currentState == &level().finishState; },
        20 * 60));
  }
  std::vector<std::string> Told(const std::string& prefix) const { return screen->CallsStartingWith(prefix); }

  Hearts hearts;
};

// Whether `calls` holds `wanted` in this order (other calls may come between).
bool InOrder(const std::vector<std::string>& calls, const std::vector<std::string>& wanted) {
  size_t next = 0;
  for (const std::string& call : calls)
    if (next < wanted.size() && call.rfind(wanted[next], 0) == 0) ++next;
  return next == wanted.size();
}

// An ambulance below the top edge of column 1 and a start point at its foot.
std::shared_ptr<LevelSettings> AmbulanceLevel(int moves) {
  auto record = std::make_shared<LevelSettings>();
  record->numberOfColumns = 3;
  record->numberOfRows = 5;
  record->levelBackGrounds = {"Background_Zone1_A", "Background_Zone1_B"};
  record->carsList = {NormalCarType::RedCar};
  record->carLimit = moves;
  record->garageCurrencyGain = 2;
  record->numberOfObjectives = 1;
  record->levelObjective = Ulvren::LevelData::Objective::Ambulance;
  GridGameObjects ambulance;
  ambulance.kindOfGameObject = Kind::Objective;
  ambulance.ObjectLocation = {1, 1};
  ambulance.direction = BoardDirection::Top;
  GridGameObjects start;
  start.kindOfGameObject = Kind::StartPoint;
  start.ObjectLocation = {1, 4};
  start.direction = BoardDirection::Top;
  record->gridGameObjects = {ambulance, start};
  return record;
}

TEST_F(LevelPlayTest, ALevelWonOnItsLastCarRecordsItsStarsOpensTheNextLevelAndCostsNoHeart) {
  Start(AmbulanceLevel(1));
  Turn({1, 4});
  ASSERT_EQ(level().currentState, &level().finishState);
  EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
  eng.StepSeconds(2.0);  // the outro and the moves-left conversion

  EXPECT_TRUE(InOrder(screen->calls, {"SetCarTrail", "SetNextCarMoveNumber 0", "MoveObjectAnimation", "SetlevelObjectiveValue 1 0",
                                      "SetGameBackground Background_Zone1_B", "ShowLevelIntroAndOutro Win",
                                      "WinOrLosePanels true 3"}));
  EXPECT_TRUE(Told("ShowNoMoreMovesPanel").empty());
  EXPECT_EQ(Told("WinOrLosePanels").size(), 1u);

  // Saved: three stars, the next level open, the newest level's wrenches and golden-reserve coins.
  const Ulvren::GameProgressData saved = DataManager::Find("LevelDataManager")->LoadGameProgressData().value;
  EXPECT_EQ(saved.openLevel, 1);
  EXPECT_EQ(saved.levelProgress.at(0), Compilation::StarX3);
  EXPECT_EQ(EventBroker::CallGetGarageCurrencyRequest(), 2);
  EXPECT_EQ(reserve->GetGoldenReserveValue(), 3);
  EXPECT_EQ(EventBroker::CallGetLevelLoseCount(1), 0);

  eng.Quit();
  EXPECT_EQ(hearts.spent, 0);
}

TEST_F(LevelPlayTest, ALevelLostWhenTheCarsRunOutOffersTheRescueCountsTheLossAndCostsAHeart) {
  auto record = AmbulanceLevel(2);
  GridGameObjects cone;  // the ambulance cannot get out
  cone.kindOfGameObject = Kind::Cone1;
  cone.ObjectLocation = {1, 0};
  record->gridGameObjects.push_back(cone);
  Start(record);
  Turn({1, 4});
  ASSERT_EQ(level().currentState, &level().waitForInputState);
  Turn({1, 4});
  ASSERT_EQ(level().currentState, &level().finishState);
  EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Lose);
  EXPECT_EQ(Told("SetCarTrail").size(), 2u);

  eng.StepSeconds(0.9);
  EXPECT_TRUE(Told("ShowNoMoreMovesPanel").empty());
  eng.StepSeconds(0.2);
  EXPECT_EQ(Told("ShowNoMoreMovesPanel").size(), 1u);
  EXPECT_EQ(busLog.Of("play NO-MORE-MOVES-BANNER").size(), 1u);
  EXPECT_TRUE(Told("WinOrLosePanels").empty());
  EXPECT_EQ(EventBroker::CallGetLevelLoseCount(1), 1);
  EXPECT_EQ(EventBroker::CallGetLevelLoseWithOutHelpCount(1), 1);
  EXPECT_EQ(EventBroker::CallReturnLevelCompilation(0), Compilation::None);
  EXPECT_EQ(EventBroker::CallReturnOpenLevel(), 0);

  eng.Quit();
  EXPECT_EQ(hearts.spent, 1);
}

struct TurnChecks {
  int roller = 0, helipad = 0;
  void Roller() { ++roller; }
  void Helipad() { ++helipad; }
};

TEST_F(LevelPlayTest, ALevelWhoseTurnStartChecksAllFire) {
  auto record = AmbulanceLevel(5);
  record->numberOfColumns = 4;
  record->gridGameObjects[0].ObjectLocation = {3, 1};  // the ambulance, now in column 3
  record->gridGameObjects[1].ObjectLocation = {3, 4};
  GridGameObjects open;  // a start point under an empty column: its cars drive off the board
  open.kindOfGameObject = Kind::StartPoint;
  open.ObjectLocation = {0, 4};
  open.direction = BoardDirection::Top;
  record->gridGameObjects.push_back(open);
  record->requiredMovesToGetReward = 1;
  record->reward = {LevelsType::PowerUps::RainbowCar};
  TurnChecks checks;
  EventBroker::OnRollerCarMove.Subscribe(&checks, &TurnChecks::Roller);
  EventBroker::OnHelipadCheck.Subscribe(&checks, &TurnChecks::Helipad);
  Start(record);
  EXPECT_EQ(checks.helipad, 1);
  EXPECT_EQ(checks.roller, 0);

  // A red car drives off the board and fills the garage meter: the reward is given, the turn
  // starts twice and the rainbow car is shown next. No red is left: the queue gets a new colour.
  Turn({0, 4});
  EXPECT_EQ(Told("PlayGarageAnimation").size(), 1u);
  EXPECT_EQ(busLog.Of("play GARAGE-OPEN").size(), 1u);
  EXPECT_EQ(level().reward, PuzzleTemplates::kRainbowCar);
  EXPECT_EQ(Told("SetNextCarMove").back(), fmt::format("SetNextCarMove {}", static_cast<int>(PlayableCarType::RainbowCar)));
  EXPECT_EQ(checks.roller, 1);
  EXPECT_EQ(checks.helipad, 3);
  EXPECT_FALSE(level().tempCarList.empty());

  // The rainbow car comes before the queue, which stays as it was; leaving the board, it fills
  // the meter again.
  const std::vector<std::string> queue = level().tempCarList;
  const size_t cars = busLog.Of("car").size();
  Turn({0, 4});
  EXPECT_EQ(busLog.Of("car").size(), cars + 1);
  EXPECT_EQ(level().tempCarList, queue);
  EXPECT_EQ(Told("PlayGarageAnimation").size(), 2u);
  EXPECT_EQ(level().reward, PuzzleTemplates::kRainbowCar);
  EXPECT_EQ(checks.roller, 2);
  EXPECT_EQ(checks.helipad, 5);

  // The ambulance goes out: the objective's background and the win.
  Turn({3, 4});
  EXPECT_EQ(checks.roller, 3);
  ASSERT_EQ(level().currentState, &level().finishState);
  EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
  eng.StepSeconds(2.0);
  EXPECT_TRUE(InOrder(screen->calls, {"SetGameBackground Background_Zone1_A", "SetlevelObjectiveValue 1 0",
                                      "SetGameBackground Background_Zone1_B", "ShowLevelIntroAndOutro Win",
                                      "WinOrLosePanels true 3"}));
  EXPECT_EQ(level().carLimit, 2);
}

// ---- the shipped levels, each won from its first tap

struct ShippedCase {
  int index;
  std::vector<Vec2Int> taps;  // start points, one a turn
};

class ShippedLevelTest : public LevelPlayTest, public ::testing::WithParamInterface<ShippedCase> {};

TEST_P(ShippedLevelTest, IsWonWithTheseTaps) {
  const ShippedCase& c = GetParam();
  EventBroker::CallSetOpenLevelAtIndex(c.index);  // the player's newest level
  Play(ShippedLevel(c.index), c.index);
  ASSERT_TRUE(RunUntilState(level().WaitStateOfLevelType()));
  const int moves = level().carLimit;
  for (size_t i = 0; i < c.taps.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(level().currentState, level().WaitStateOfLevelType());
    Turn(c.taps[i]);
  }
  ASSERT_EQ(level().currentState, &level().finishState);
  EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
  EXPECT_EQ(level().carLimit, moves - static_cast<int>(c.taps.size()));
  ExpectRecordedWin(c.index);
  eng.Quit();
  EXPECT_EQ(hearts.spent, 0);
}

INSTANTIATE_TEST_SUITE_P(LevelPlayTest, ShippedLevelTest,
                         ::testing::Values(
                             // Two colours: a red and the rainbow car beside the red that holds the ambulance.
                             ShippedCase{1, {{1, 5}, {3, 5}}},
                             // Several colours: a green row frees the left ambulance, a red row the right one.
                             ShippedCase{2, {{0, 5}, {2, 5}, {3, 5}, {5, 5}}}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.index); });

TEST_F(LevelPlayTest, TheTutorialLevelIsWonByTheThreeTapsItPointsAt) {
  Play(ShippedLevel(0), 0);
  ASSERT_TRUE(RunUntilState(&level().tutorialWaitForInputState));
  engine::Handle<CarController> ambulance;
  ASSERT_TRUE(GridFunctions::TryGetCar(level().board, {2, 1}, ambulance));
  EXPECT_EQ(ambulance->currentDirection, BoardDirection::Down);
  const int moves = level().carLimit;

  // Each step takes only the start point the hand points at; the third tap wins.
  const Vec2Int taught[] = {{3, 5}, {1, 5}, {3, 5}};
  const Vec2Int other[] = {{2, 5}, {3, 5}, {1, 5}};
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step + 1);
    ASSERT_EQ(level().currentState, &level().tutorialWaitForInputState);
    EXPECT_EQ(level().numberOftoturialMovesDone, step + 1);
    Tap(other[step]);
    eng.StepSeconds(1.0);
    EXPECT_EQ(level().carLimit, moves - step);
    Turn(taught[step]);
  }
  ASSERT_EQ(level().currentState, &level().finishState);
  EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
  EXPECT_FALSE(ambulance.IsValid()) << "the ambulance drove off the board";
  EXPECT_EQ(level().numberOfCompletedObjectives, 1);
  EXPECT_EQ(level().carLimit, moves - 3);
  EXPECT_FALSE(level().isTutorial);
  ExpectRecordedWin(0);
  eng.Quit();
  EXPECT_EQ(hearts.spent, 0);
}

// The boss level draws one of its two boards and shuffles its cars: a seed fixes both.
struct BossCase {
  uint64_t seed;
  int variant;
  std::vector<Vec2Int> taps;
};

class BossLevelTest : public LevelPlayTest, public ::testing::WithParamInterface<BossCase> {};

TEST_P(BossLevelTest, IsWonWhenItsFourIcePiecesMelt) {
  const BossCase& c = GetParam();
  constexpr int kBoss = 14;
  EventBroker::CallSetOpenLevelAtIndex(kBoss);
  engine::Random::Global().Seed(c.seed);
  Play(ShippedLevel(kBoss), kBoss);
  ASSERT_TRUE(RunUntilState(&level().waitForInputState));
  ASSERT_EQ(builder().randomDifficultyNum, c.variant);
  EXPECT_EQ(level().numberOfObjectives, 4);
  for (size_t i = 0; i < c.taps.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(level().currentState, &level().waitForInputState);
    Turn(c.taps[i]);
  }
  ASSERT_EQ(level().currentState, &level().finishState);
  EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
  EXPECT_EQ(level().numberOfCompletedObjectives, 4);
  EXPECT_EQ(Told("ShowLevelIntroAndOutro").back(), "ShowLevelIntroAndOutro Win");
  EXPECT_TRUE(InOrder(screen->calls, {"SetGameBackground Background_Zone1_Boss_A", "SetGameBackground Background_Zone1_Boss_B",
                                      "SetGameBackground Background_Zone1_Boss_C", "ShowLevelIntroAndOutro Win"}));
  ExpectRecordedWin(kBoss);
}

INSTANTIATE_TEST_SUITE_P(LevelPlayTest, BossLevelTest,
                         ::testing::Values(
                             // Three of a colour on the ice under the red car, then under the green one.
                             BossCase{1, 0, {{5, 7}, {1, 7}, {1, 7}, {1, 7}, {5, 7}}},
                             // The same under the red car, then under the blue one, with a car sent along the
                             // arrow's row between.
                             BossCase{4, 1, {{4, 7}, {4, 7}, {4, 7}, {2, 7}, {6, 5}, {2, 7}}}),
                         [](const auto& info) { return "Variant" + std::to_string(info.param.variant); });

}  // namespace
