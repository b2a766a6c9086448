// The turn start: the once-a-turn board checks, the background for the objectives done, the praise
// for chained matches, the per-turn counters, the garage reward and the next-car preview; and the
// wait state's exit.

#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Records what the turn start raises, in two logs with their own order. `lines` takes the roller,
// background, banner and sound group; `flow` takes the other events. The roller goes into both, so
// it can be placed against either set, but a background and a helipad check can't be ordered
// against each other.
struct Heard {
  std::vector<std::string> lines;
  std::vector<std::string> flow;  // the roller, checks, rewards, previews and the first move
  void Roller() {
    lines.push_back("roller");
    flow.push_back("roller");
  }
  void Background(const bus::SpriteRef& sprite) { lines.push_back("background " + sprite); }
  void Banner(Ulvren::AnnouncingTextType type) { lines.push_back("banner " + std::to_string(static_cast<int>(type))); }
  void Group(const std::string& name) { lines.push_back("group " + name); }
  void Helipad() { flow.push_back("helipad"); }
  void Sound(const std::string& name) { flow.push_back("sound " + name); }
  void Garage() { flow.push_back("garage animation"); }
  void NextCar(PlayableCarType type) { flow.push_back("next car " + std::to_string(static_cast<int>(type))); }
  void FirstMove() { flow.push_back("first move"); }
  // Looks in `flow` only and matches the whole line, so backgrounds, banners and groups always
  // count as 0 here.
  size_t Count(const std::string& line) const { return static_cast<size_t>(std::count(flow.begin(), flow.end(), line)); }
};

// Drives a real LevelStateManager in an engine without the rest of the level, and judges each turn
// start by the events heard and the manager's public fields. The events are static, so they are
// reset both before subscribing and after the test.
class WaitForInputStateTest : public ::testing::Test {
 protected:
  WaitForInputStateTest() {
    EventBroker::ResetAllForTests();
    EventBroker::OnRollerCarMove.Subscribe(&heard, &Heard::Roller);
    EventBroker::SetGameBackground.Subscribe(&heard, &Heard::Background);
    EventBroker::ShowAnnouncingTexts.Subscribe(&heard, &Heard::Banner);
    EventBroker::PlaySoundGroup.Subscribe(&heard, &Heard::Group);
    EventBroker::OnHelipadCheck.Subscribe(&heard, &Heard::Helipad);
    EventBroker::PlaySound.Subscribe(&heard, &Heard::Sound);
    EventBroker::PlayGarageAnimation.Subscribe(&heard, &Heard::Garage);
    EventBroker::SetNextCarMove.Subscribe(&heard, &Heard::NextCar);
    EventBroker::onFirstMoveDone.Subscribe(&heard, &Heard::FirstMove);
    PuzzleTemplates::Register(eng.assets());
    manager = &eng.CreateObject("Level State Manager").AddComponent<LevelStateManager>();
    manager->SetRandom(&random);
    // The manager gets one frame before the fields below are set, so nothing it does in that frame
    // can overwrite them.
    eng.Step(1.0f / 60.0f);
    manager->levelBackground = {"bg0", "bg1", "bg2"};
    manager->backgroundIndex = 1.0f;
    // High enough to keep the level open: no case that leaves this at 9 completes more than 5
    // objectives, and with 5 cars left the moves don't run out either. A lower value would send
    // those turn starts to the finish state.
    manager->numberOfObjectives = 9;
    manager->carLimit = 5;
  }
  // Runs before the members are destroyed. `heard` goes before `eng`, so a subscription left in
  // place could be called on a dead object while the engine shuts down.
  ~WaitForInputStateTest() override { EventBroker::ResetAllForTests(); }

  // Clears both logs before the switch, so a test sees what this entry raised and nothing earlier.
  // No frame is stepped: the checks after it rely on the turn start doing its work inside
  // GoToState.
  void Enter() {
    heard.lines.clear();
    heard.flow.clear();
    manager->GoToState(&manager->waitForInputState, nullptr);
  }
  // Only the lines of the checks, rewards and previews.
  std::vector<std::string> Only(std::initializer_list<std::string> prefixes) const {
    // Keeps the order in which the events came. The prefix must stand at the start of the line:
    // "garage" takes "garage animation" but not "sound GARAGE-OPEN". A line that fits two of the
    // prefixes would be listed twice, so pass prefixes that don't overlap.
    std::vector<std::string> kept;
    for (const std::string& line : heard.flow)
      for (const std::string& prefix : prefixes)
        if (line.rfind(prefix, 0) == 0) kept.push_back(line);
    return kept;
  }

  engine::Engine eng;
  engine::Random random{1};
  Heard heard;
  LevelStateManager* manager = nullptr;
};

// The expected lists are complete and ordered: the background comes first, then the banner, then
// its sound group. Chains of 0 and 1 get no praise. No list holds "roller", because no case sets
// timesInWaitForInputEnter back to 0.
TEST_F(WaitForInputStateTest, ChainedMatchesArePraisedOnceAndTheBackgroundStaysOnTheLastPicture) {
  struct Case {
    int chained;
    int completed;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, 0, {"background bg0"}},
      {1, 1, {"background bg1"}},
      {2, 2, {"background bg2", "banner 3", "group KOOBBOOD-GROUP"}},
      {3, 5, {"background bg2", "banner 2", "group AFFARIN-GROUP"}},  // more done than pictures
      {7, 2, {"background bg2", "banner 0", "group DAMETGARM-GROUP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chained);
    manager->numberOfconsecutiveMatches = c.chained;
    manager->numberOfCompletedObjectives = c.completed;
    // All three start above zero, so the sum of 0 checked below shows that the entry reset each of
    // them.
    manager->numberOfCarGroupsMatched = manager->numberOfCarsMovedOut = manager->numberOfCarsDestroyed = 4;
    Enter();
    EXPECT_EQ(heard.lines, c.lines);
    EXPECT_EQ(manager->numberOfconsecutiveMatches, 0);
    EXPECT_EQ(manager->numberOfCarGroupsMatched + manager->numberOfCarsMovedOut + manager->numberOfCarsDestroyed, 0);
  }
}

// The entry counter decides: an entry that finds it at 0 moves the roller, later ones don't. After
// the tap it goes 0, 1, 2 over the two entries.
TEST_F(WaitForInputStateTest, TheRollerStepsOnlyOnTheFirstTurnStartAfterATap) {
  Enter();
  EXPECT_EQ(std::count(heard.lines.begin(), heard.lines.end(), "roller"), 0);
  manager->timesInWaitForInputEnter = 0;  // a tap was taken
  Enter();
  EXPECT_EQ(std::count(heard.lines.begin(), heard.lines.end(), "roller"), 1);
  Enter();
  EXPECT_EQ(std::count(heard.lines.begin(), heard.lines.end(), "roller"), 0);
  EXPECT_EQ(manager->timesInWaitForInputEnter, 2);
}

// The win is decided before the move limit: with 2 of 2 and 1 of 1 objectives done and 0 cars left
// the level is won, while 2 of 2 and 0 of 1 with 0 cars left loses.
TEST_F(WaitForInputStateTest, TheTurnStartWinsWhenObjectivesAreDoneAndLosesWhenMovesRunOut) {
  struct Case {
    const char* name;
    int completed, second, carLimit;
    bool finishes;
    // Read only when `finishes` is true; the first case's Win is a filler.
    FinishState::FinishStates result;
  };
  using R = FinishState::FinishStates;
  const Case cases[] = {
      {"open with moves left", 0, 0, 3, false, R::Win},
      {"open with no move left", 1, 1, 0, true, R::Lose},
      {"second objective open", 2, 0, 0, true, R::Lose},
      {"all done on the last move", 2, 1, 0, true, R::Win},
      {"all done with moves left", 2, 1, 4, true, R::Win},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->numberOfObjectives = 2;
    manager->numberOfSecondObjectives = 1;
    manager->numberOfCompletedObjectives = c.completed;
    manager->numberOfCompletedSecondObjectives = c.second;
    manager->carLimit = c.carLimit;
    // Starts from the opposite result, so a value left by the case before can't pass for the one
    // this entry should set.
    manager->finishState.finishState = c.result == R::Win ? R::Lose : R::Win;
    Enter();
    if (c.finishes) {
      EXPECT_EQ(manager->currentState, &manager->finishState);
      EXPECT_EQ(manager->finishState.finishState, c.result);
    } else {
      EXPECT_EQ(manager->currentState, &manager->waitForInputState);
    }
  }
}

TEST_F(WaitForInputStateTest, AnEmptyQueueIsRefilledOrTheBoardIsCleared) {
  manager->availableCarsList = {"red", "blue", "green"};
  Enter();
  // The refill reverses the available list: red, blue, green becomes green, blue, red.
  EXPECT_EQ(manager->tempCarList, (std::vector<std::string>{"green", "blue", "red"}));
  manager->tempCarList = {"blue"};
  Enter();
  EXPECT_EQ(manager->tempCarList, std::vector<std::string>{"blue"});  // a queue with cars stays

  manager->tempCarList.clear();
  manager->shuffleCarList = true;
  Enter();
  // The shuffled order depends on the random source, so only the contents are compared, on a
  // sorted copy.
  std::vector<std::string> sorted = manager->tempCarList;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"blue", "green", "red"}));

  // No colour left: another colour of the level comes back.
  manager->availableCarsList.clear();
  manager->tempCarList.clear();
  manager->carsList = {"yellow"};
  Enter();
  EXPECT_EQ(manager->availableCarsList, std::vector<std::string>{"yellow"});
  EXPECT_EQ(manager->tempCarList, std::vector<std::string>{"yellow"});
  EXPECT_EQ(manager->currentState, &manager->waitForInputState);

  // The queue still holds "yellow" from the step above and 0 of 9 objectives are done, yet the
  // level is won: in a ClearTheBoard level an empty available list is enough.
  manager->availableCarsList.clear();
  manager->currentLevelObjective = Ulvren::LevelData::Objective::ClearTheBoard;
  manager->finishState.finishState = FinishState::FinishStates::Lose;
  Enter();
  EXPECT_EQ(manager->currentState, &manager->finishState);
  EXPECT_EQ(manager->finishState.finishState, FinishState::FinishStates::Win);
}

// The first pass stops at the garage: it takes the reward, sets the meter from 3 back to 0 and
// goes to the effects state without showing a next car. The second pass, started by the next
// frame, shows it.
TEST_F(WaitForInputStateTest, AFullGarageMeterRunsTheTurnStartTwiceWithOneRollerStepAndShowsTheRewardNext) {
  manager->tempCarList = {PuzzleTemplates::kGreenCar};
  manager->availableCarsList = {PuzzleTemplates::kGreenCar};
  manager->rewardList = {PuzzleTemplates::kRainbowCar, PuzzleTemplates::kClownCar};
  manager->requiredMovesToGetReward = 3;
  manager->SetNumberOfMoves(3);
  manager->timesInWaitForInputEnter = 0;  // a tap was taken
  Enter();
  EXPECT_EQ(manager->currentState, &manager->vfxState);
  EXPECT_EQ(manager->reward, PuzzleTemplates::kRainbowCar);
  EXPECT_EQ(manager->rewardListIndex, 1);
  EXPECT_EQ(manager->numberOfMoves(), 0);
  EXPECT_EQ(Only({"roller", "helipad", "sound GARAGE", "garage", "next car"}),
            (std::vector<std::string>{"roller", "helipad", "sound GARAGE-OPEN", "garage animation"}));

  // The garage animation ends (nothing holds the effects wait here): the turn starts again.
  eng.Step(1.0f / 60.0f);
  EXPECT_EQ(manager->currentState, &manager->waitForInputState);
  // The log was not cleared in between, so it holds both passes: the helipad check runs twice, the
  // roller once.
  EXPECT_EQ(Only({"roller", "helipad", "sound GARAGE", "garage", "next car"}),
            (std::vector<std::string>{"roller", "helipad", "sound GARAGE-OPEN", "garage animation", "helipad",
                                      "next car " + std::to_string(static_cast<int>(PlayableCarType::RainbowCar))}));

  // Without a reward the queue head is shown; the reward list goes round.
  manager->reward.clear();
  Enter();
  EXPECT_EQ(Only({"next car"}), std::vector<std::string>{"next car " + std::to_string(static_cast<int>(PlayableCarType::GreenCar))});
  manager->SetNumberOfMoves(3);
  Enter();
  EXPECT_EQ(manager->reward, PuzzleTemplates::kClownCar);
  // The index was 1, the last of two rewards, so taking the clown car wraps it to 0.
  EXPECT_EQ(manager->rewardListIndex, 0);
}

TEST_F(WaitForInputStateTest, AHiddenGarageOrAMeterThatNeedsNoMoveGivesNoReward) {
  manager->rewardList = {PuzzleTemplates::kRainbowCar};
  manager->requiredMovesToGetReward = 0;  // a level without a garage
  Enter();
  EXPECT_EQ(manager->currentState, &manager->waitForInputState);
  manager->requiredMovesToGetReward = 2;
  manager->SetNumberOfMoves(2);
  // The meter is full at 2 of 2 moves, so only the hidden garage holds the reward back.
  manager->garageIsHidden = true;
  Enter();
  EXPECT_EQ(manager->currentState, &manager->waitForInputState);
  EXPECT_EQ(manager->reward, "");
}

TEST_F(WaitForInputStateTest, TheFirstExitOfANormalLevelReportsTheFirstMoveOnceAndARewardSetAsideComesBack) {
  engine::ScopedLogCapture log;
  Enter();
  manager->lastReward = PuzzleTemplates::kRainbowCar;  // a special-car button holds the slot
  // Leaving the wait state replaces this police car with the reward set aside in `lastReward`,
  // then empties `lastReward`.
  manager->reward = PuzzleTemplates::kPoliceCar;
  manager->GoToState(&manager->vfxState, nullptr);
  EXPECT_EQ(heard.Count("first move"), 1u);
  EXPECT_TRUE(log->Contains("fist move done"));
  EXPECT_TRUE(manager->fistMoveDone);
  EXPECT_EQ(manager->reward, PuzzleTemplates::kRainbowCar);
  EXPECT_EQ(manager->lastReward, "");

  // Also clears the log, so the count of 0 covers the second exit alone.
  Enter();
  manager->GoToState(&manager->vfxState, nullptr);
  EXPECT_EQ(heard.Count("first move"), 0u);

  // A tutorial level reports no first move.
  manager->fistMoveDone = false;
  manager->isTutorial = true;
  manager->GoToState(&manager->tutorialWaitForInputState, nullptr);
  manager->GoToState(&manager->vfxState, nullptr);
  EXPECT_EQ(heard.Count("first move"), 0u);
  EXPECT_FALSE(manager->fistMoveDone);
}

}  // namespace
