// The level state machine: state switches and switches made inside an entry, the effects wait
// and the effect registry, the single instance, the frustration tick, shuffles, the garage-meter
// property, the transition state, released preloads and the heart spent when the app quits.

#include "puzzle/states/LevelStateManager.h"

#include "foundation/scene/RunningLevel.h"

#include "foundation/audio/AudioManager.h"
#include "foundation/events/EventBroker.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A state that writes down what the manager calls, and may switch on entry.
class RecordingState : public BaseState {
 public:
  // The list is shared by reference, so the calls of several states end up in one sequence and
  // their order can be compared. It must outlive the states.
  RecordingState(std::string name, std::vector<std::string>& heard) : name_(std::move(name)), heard_(heard) {}
  std::function<void(LevelStateManager&)> onEnter;

  void StateEnter(LevelStateManager& m) override {
    // Written before onEnter runs, so that the lines of a switch made inside the entry follow the
    // entry that caused them.
    heard_.push_back("enter " + name_);
    if (onEnter) onEnter(m);
  }
  void StateUpdate(LevelStateManager&) override { heard_.push_back("update " + name_); }
  void StateExit(LevelStateManager&) override { heard_.push_back("exit " + name_); }

 private:
  std::string name_;
  std::vector<std::string>& heard_;
};

// Plain listeners of the bus.
struct Listeners {
  // Counters and lists that the handlers below fill; a test compares them with what it expects the
  // manager to have sent.
  int hearts = 0;
  int lifeTicks = 0;
  int frustrationSounds = 0;
  std::vector<int> garage;
  std::vector<std::pair<int, float>> reactions;  // car id, bubble alpha
  std::function<void()> addFrustrated;

  // The request needs an answer, so a fixed successful one is returned; the tests look only at how
  // often it was asked.
  Ulvren::CurrencyRespone SpendHeart() {
    ++hearts;
    return {true, 4, ""};
  }
  void LifeTick() { ++lifeTicks; }
  void AddFrustrated() {
    // Tests that leave the function unset get no frustrated cars, which the test about drawing no
    // random number relies on.
    if (addFrustrated) addFrustrated();
  }
  void Reaction(const bus::TransformRef& car, Ulvren::EmojiType type, engine::Color colour,
                Ulvren::EmojiBackgroundType bubble) {
    // The type and the bubble are checked here, so any test that triggers a reaction checks them;
    // only the id and the alpha are kept for the test itself.
    EXPECT_EQ(type, Ulvren::EmojiType::Angry);
    EXPECT_EQ(bubble, Ulvren::EmojiBackgroundType::StarSpeechBubble);
    reactions.push_back({car.instanceId(), colour.a});
  }
  void FrustrationSound() { ++frustrationSounds; }
  void Garage(int value) { garage.push_back(value); }
};

class LevelStateManagerTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  LevelStateManagerTest() {
    // The broker's events are static and outlive a test, so subscriptions are cleared before the
    // fixture adds its own and again in the destructor.
    EventBroker::ResetAllForTests();
    EventBroker::SubtractEnergyRequest.Subscribe(&listeners, &Listeners::SpendHeart);
    EventBroker::OnIncreaseLifeTime.Subscribe(&listeners, &Listeners::LifeTick);
    EventBroker::OnAddFrustratedCarsToTheList.Subscribe(&listeners, &Listeners::AddFrustrated);
    EventBroker::OnShowReactionsAtLocation.Subscribe(&listeners, &Listeners::Reaction);
    EventBroker::PlayFrustrationGroup.Subscribe(&listeners, &Listeners::FrustrationSound);
    EventBroker::SetGarageValue.Subscribe(&listeners, &Listeners::Garage);
    manager = &eng.CreateObject("Level State Manager").AddComponent<LevelStateManager>();
    // A generator owned by the fixture with a fixed seed makes the draws repeatable and lets a
    // test compare its state afterwards.
    manager->SetRandom(&random);
    eng.Step(kFrame);  // the manager starts: the load state is current, not entered
    manager->numberOfObjectives = 1;  // a level in progress: entering the wait state finishes nothing
    manager->carLimit = 5;
  }
  // The destructor body runs before the members are destroyed, so the subscriptions are dropped
  // while `listeners` still exists. `eng` is declared first and therefore goes last, after the
  // listeners.
  ~LevelStateManagerTest() override { EventBroker::ResetAllForTests(); }

  engine::Engine eng;
  engine::Random random{3};
  Listeners listeners;
  LevelStateManager* manager = nullptr;
  std::vector<std::string> heard;
  // Declared after `heard` because each state keeps a reference to it.
  RecordingState a{"a", heard}, b{"b", heard}, c{"c", heard};
};

TEST_F(LevelStateManagerTest, SceneFlowAndNavigationReachTheRunningLevel) {
  manager->isTutorial = true;
  EXPECT_TRUE(RunningLevel::Exists());
  EXPECT_TRUE(RunningLevel::IsTutorial());
  // The list keeps duplicates: 7 is added twice and removed once, and one 7 remains. Two pauses
  // under the same id therefore need two removals.
  RunningLevel::AddToPauseList(7);
  RunningLevel::AddToPauseList(7);
  RunningLevel::RemoveFromPauseList(7);
  EXPECT_EQ(manager->pauseList, std::vector<int>{7});
  RunningLevel::SetFirstMoveDone(true);
  RunningLevel::SetAddedMoves(5);
  EXPECT_TRUE(manager->fistMoveDone);
  EXPECT_EQ(manager->addedMoves, 5);
  eng.Destroy(&manager->gameObject());
  // The check follows a step so that the destruction has been carried out.
  eng.Step(kFrame);
  EXPECT_FALSE(RunningLevel::Exists());
  // The manager had isTutorial set to true, so this shows that RunningLevel falls back to false
  // once there is no level.
  EXPECT_FALSE(RunningLevel::IsTutorial());
}

TEST_F(LevelStateManagerTest, StartingMakesTheLoadStateCurrentWithoutEnteringIt) {
  EXPECT_EQ(LevelStateManager::Instance(), manager);
  EXPECT_EQ(manager->currentState, &manager->loadLevelState);
  EXPECT_TRUE(listeners.garage.empty());  // the load state's entry would have shown the meter
  // Values the manager has after its start. The tutorial count begins at 1, not 0, which matters
  // to code that compares it with the total number of tutorial moves.
  EXPECT_EQ(manager->goldReserverCoinGain, 3);
  EXPECT_EQ(manager->timesInWaitForInputEnter, 1);
  EXPECT_EQ(manager->numberOftoturialMovesDone, 1);
}

TEST_F(LevelStateManagerTest, ASwitchExitsTheOldStateThenSetsBothStatesThenEntersTheNewOne) {
  // Set directly and not through GoToState, so the sequence starts with the exit of `a` and holds
  // no entry for it.
  manager->currentState = &a;
  manager->GoToState(&b, &c);
  EXPECT_EQ(heard, (std::vector<std::string>{"exit a", "enter b"}));
  EXPECT_EQ(manager->currentState, &b);
  EXPECT_EQ(manager->nextState, &c);

  // Switching to the current state runs its exit and its entry again; every switch overwrites
  // the state after the effects wait.
  heard.clear();
  // Passing nullptr must clear the `c` left by the switch before; keeping it would send a later
  // effects wait to a stale state.
  manager->GoToState(&b, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"exit b", "enter b"}));
  EXPECT_EQ(manager->nextState, nullptr);

  // One frame updates the current state, with no further exit or entry.
  eng.Step(kFrame);
  EXPECT_EQ(heard.back(), "update b");
}

TEST_F(LevelStateManagerTest, ASwitchMadeInsideAnEntryWinsOverTheOuterOne) {
  manager->currentState = &a;
  // The inner switch runs while the outer GoToState is still inside b's entry, so `b` is left
  // again before the outer call returns.
  b.onEnter = [&](LevelStateManager& m) { m.GoToState(&c, &a); };
  BaseState* seenAfter = nullptr;
  manager->GoToState(&b, nullptr);
  seenAfter = manager->currentState;
  EXPECT_EQ(heard, (std::vector<std::string>{"exit a", "enter b", "exit b", "enter c"}));
  EXPECT_EQ(seenAfter, &c);
  // The outer call must write nothing after the entry returns. If it set its fields last, it would
  // put back `b` and nullptr over the inner call's `c` and `a`.
  EXPECT_EQ(manager->nextState, &a);
}

TEST_F(LevelStateManagerTest, TheEffectsWaitHoldsUntilEveryEntryOfEveryNameIsRemoved) {
  // One name stands in the list twice, as with two cars being destroyed at the same time; each
  // entry needs an end of its own.
  manager->activeVFX = {"CarDestroyAnimation", "ScorePopup", "CarDestroyAnimation"};
  manager->GoToState(&manager->vfxState, &a);
  eng.StepFrames(3);
  EXPECT_EQ(manager->currentState, &manager->vfxState);

  manager->OnEffectEnd("CarDestroyAnimation");
  // An end removes only the first entry with that name: the leading CarDestroyAnimation goes, the
  // later one stays, and the order of the rest is kept.
  EXPECT_EQ(manager->activeVFX, (std::vector<std::string>{"ScorePopup", "CarDestroyAnimation"}));
  manager->OnEffectEnd("Missile");  // not there: nothing happens
  manager->OnEffectEnd("ScorePopup");
  eng.StepFrames(2);
  EXPECT_EQ(manager->currentState, &manager->vfxState);

  manager->OnEffectEnd("CarDestroyAnimation");
  // The wait looks at the list in its update, so the switch takes one more frame after the last
  // end.
  eng.Step(kFrame);
  EXPECT_EQ(manager->currentState, &a);
  // The followed state is used up by the switch, so the next effects wait does not go to `a` again
  // by itself.
  EXPECT_EQ(manager->nextState, nullptr);
}

TEST_F(LevelStateManagerTest, WithNothingToFollowTheEffectsWaitGoesToTheWaitStateOfTheLevelType) {
  struct Case {
    bool tutorial;
    BaseState* expected;
  };
  // Both cases run on the same manager, the second starting from the wait state the first one
  // ended in.
  for (Case k : {Case{false, &manager->waitForInputState}, Case{true, &manager->tutorialWaitForInputState}}) {
    manager->isTutorial = k.tutorial;
    // Registered before the switch; with an empty list the wait would be over at its first update,
    // and the check that it holds would fail.
    manager->OnEffectStart("GarageAnimation");
    manager->GoToState(&manager->vfxState, nullptr);
    eng.Step(kFrame);
    EXPECT_EQ(manager->currentState, &manager->vfxState);
    manager->OnEffectEnd("GarageAnimation");
    eng.Step(kFrame);
    EXPECT_EQ(manager->currentState, k.expected) << k.tutorial;
  }
}

TEST_F(LevelStateManagerTest, EnteringTheTutorialWaitShowsTheCurrentStep) {
  struct Steps {
    int count = 0;
    void Apply() { ++count; }
  } steps;
  // Counts how often the tutorial state asks the screen to show its step.
  EventBroker::ApplyTutorialSettings.Subscribe(&steps, &Steps::Apply);
  manager->GoToState(&manager->tutorialWaitForInputState, nullptr);
  EXPECT_EQ(steps.count, 1);
  manager->GoToState(&manager->waitForInputState, nullptr);
  // Still 1: the ordinary wait state does not ask for the tutorial step.
  EXPECT_EQ(steps.count, 1);
}

TEST_F(LevelStateManagerTest, TheTransitionWaitsForMovingCarsAndSwitchesTheEdgeMasksOffWhenLeft) {
  engine::Object& mask = eng.CreateObject("Mask");
  manager->activeMask.push_back(mask.handle());
  // Any non-empty list will do here; the ids 41 and 42 belong to no object in the scene.
  manager->movingCars = {41, 42};
  manager->GoToState(&manager->transitionState, nullptr);
  eng.StepFrames(2);
  EXPECT_EQ(manager->currentState, &manager->transitionState);
  // The mask stays on for the whole wait; it is switched off when the state is left, not when it
  // is entered.
  EXPECT_TRUE(mask.activeSelf());
  manager->movingCars.clear();
  eng.Step(kFrame);
  EXPECT_EQ(manager->currentState, &manager->MovementCheckState);
  EXPECT_FALSE(mask.activeSelf());
  // Leaving deactivates the mask object but keeps its handle in the list.
  EXPECT_EQ(manager->activeMask.size(), 1u);
}

TEST_F(LevelStateManagerTest, ANewerManagerRemovesTheOlderOnesObject) {
  // Kept as a handle because the object is destroyed below, when a plain pointer could no longer
  // be asked whether it is alive.
  engine::ObjectHandle olderObject = manager->gameObject().handle();
  LevelStateManager& newer = eng.CreateObject("Next Level State").AddComponent<LevelStateManager>();
  // The newer manager takes over as soon as the component is added, before any frame has run.
  EXPECT_EQ(LevelStateManager::Instance(), &newer);
  eng.Step(kFrame);
  EXPECT_FALSE(olderObject.IsValid());
  // Checked again after the older one is gone: its teardown must not clear an instance that
  // already belongs to the newer manager.
  EXPECT_EQ(LevelStateManager::Instance(), &newer);
}

TEST_F(LevelStateManagerTest, TheGarageMeterFollowsTheMovesCount) {
  manager->SetNumberOfMoves(4);
  // Going back to zero is announced as well, so the shown meter empties with the count.
  manager->SetNumberOfMoves(0);
  EXPECT_EQ(manager->numberOfMoves(), 0);
  EXPECT_EQ(listeners.garage, (std::vector<int>{4, 0}));
}

TEST_F(LevelStateManagerTest, ShufflesRearrangeACopyAndLeaveTheInputAsItIs) {
  const std::vector<std::string> cars = {"RedCar", "BlueCar", "RedCar", "GreenCar", "YellowCar"};
  const std::vector<std::string> shuffled = manager->ShuffleList(cars);
  EXPECT_EQ(cars, (std::vector<std::string>{"RedCar", "BlueCar", "RedCar", "GreenCar", "YellowCar"}));
  // RedCar stands in the list twice, and is_permutation compares how often each value occurs, so a
  // lost or doubled car would fail.
  EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), cars.begin(), cars.end()));
  // An empty list returns empty; the other element type also shows that the shuffle is not tied to
  // strings.
  EXPECT_TRUE(manager->ShuffleList(std::vector<engine::Vec2Int>{}).empty());

  // Each element is drawn uniformly from what is left: index draws of 0..n-1, n-1..0.
  engine::Random twin(99);
  engine::Random drawn(99);
  // From here the manager draws from `drawn`, while `twin`, with the same seed, predicts the same
  // numbers.
  manager->SetRandom(&drawn);
  const std::vector<int> numbers = {1, 2, 3, 4};
  std::vector<int> work = numbers, expected;
  while (!work.empty()) {
    // The upper bound is exclusive, so the index is always inside what is left: Range(0, 4), then
    // 3, 2 and 1. A shuffle that swaps in place would use the draws differently and give another
    // order.
    const int i = twin.Range(0, static_cast<int>(work.size()));
    expected.push_back(work[static_cast<size_t>(i)]);
    work.erase(work.begin() + i);
  }
  EXPECT_EQ(manager->ShuffleList(numbers), expected);
}

// ---- frustration

TEST_F(LevelStateManagerTest, AFrustrationTickComesEverySevenSecondsAndMayShowOneAngryCar) {
  engine::Object& carObject = eng.CreateObject("Car");
  listeners.addFrustrated = [&] {
    // Stands in for the board: when the manager asks for frustrated cars, this one is added with a
    // full alpha of 1.
    manager->frustratedCars.push_back({carObject.GetInstanceID(), engine::Color(1, 0, 0, 1), carObject.handle()});
  };
  manager->currentState = &manager->waitForInputState;
  // 6.9 seconds and then 0.2 more put the check on both sides of the seven-second mark without
  // depending on the exact frame.
  eng.StepSeconds(6.9);
  EXPECT_EQ(listeners.lifeTicks, 0);
  eng.StepSeconds(0.2);
  EXPECT_EQ(listeners.lifeTicks, 1);

  // Run ticks until a reaction shows; each shows at most one and removes that car's entry.
  int ticks = 1;
  // Whether a tick shows a reaction is left to chance, so the loop runs until one appears. The
  // limit of 40 makes a manager that never reacts fail the assertion below and not hang the test.
  while (listeners.reactions.empty() && ticks < 40) {
    eng.StepSeconds(7.0);
    ++ticks;
  }
  ASSERT_EQ(listeners.reactions.size(), 1u);
  // Each 7.0-second step must have brought exactly one tick, so the timer neither skips nor drifts
  // over the run.
  EXPECT_EQ(listeners.lifeTicks, ticks);
  EXPECT_EQ(listeners.reactions[0].first, carObject.GetInstanceID());
  // The car's colour went in with alpha 1, so the 0.8 is set by the manager for the bubble.
  EXPECT_FLOAT_EQ(listeners.reactions[0].second, 0.8f);
  EXPECT_EQ(listeners.frustrationSounds, 1);
  EXPECT_TRUE(manager->frustratedCars.empty());
}

TEST_F(LevelStateManagerTest, NoTickActsInTheFinishOrTheTutorialWaitOrWhileAPanelPausesTheLevel) {
  const LevelStateManager::FrustratedCarsDetails waiting{7, engine::Color(0, 0, 1, 1), {}};
  for (int paused = 0; paused < 3; ++paused) {
    manager->pauseList.clear();
    // Each round starts from a state in which ticks do act, and the lines below then change one
    // thing. In the third round the state stays as it is, so the pause list alone has to stop the
    // tick.
    manager->currentState = &manager->waitForInputState;
    if (paused == 0) manager->currentState = &manager->finishState;
    if (paused == 1) manager->currentState = &manager->tutorialWaitForInputState;
    if (paused == 2) manager->pauseList = {12};
    manager->frustratedCars = {waiting};
    // Just over one full interval, so a tick would have come if nothing held it back.
    eng.StepSeconds(7.05);
    EXPECT_EQ(listeners.lifeTicks, 0) << paused;
    // The waiting car has to remain in the list, not be dropped quietly while the level is held.
    EXPECT_EQ(manager->frustratedCars, std::vector<LevelStateManager::FrustratedCarsDetails>{waiting}) << paused;
  }
  EXPECT_TRUE(listeners.reactions.empty());
}

TEST_F(LevelStateManagerTest, ATickWithNoFrustratedCarDrawsNoRandomNumber) {
  manager->currentState = &manager->waitForInputState;
  // A copy of the generator in its present state; it stays untouched while the manager runs.
  engine::Random twin = random;
  // 21.1 seconds cover the ticks at 7, 14 and 21; the extra tenth keeps the third one clear of
  // frame rounding.
  eng.StepSeconds(7.0 * 3 + 0.1);
  EXPECT_EQ(listeners.lifeTicks, 3);
  // Equal next numbers mean both generators stand at the same point, so the three ticks drew
  // nothing.
  EXPECT_EQ(random.Range(0, 1 << 30), twin.Range(0, 1 << 30));
}

// ---- leaving

TEST(LevelStateManagerQuit, QuittingTheAppCostsAHeartUnlessTheLevelWasWon) {
  // Does not use the fixture, because each case quits the app and so needs an engine and a level
  // of its own.
  enum class Where { MidTurn, Lost, Won };
  struct Case {
    const char* name;
    Where where;
    int hearts;
  };
  for (Case k : {Case{"mid-turn", Where::MidTurn, 1}, Case{"lost", Where::Lost, 1}, Case{"won", Where::Won, 0}}) {
    EventBroker::ResetAllForTests();
    Listeners listeners;
    EventBroker::SubtractEnergyRequest.Subscribe(&listeners, &Listeners::SpendHeart);
    {
      engine::Engine eng;
      LevelStateManager& level = eng.CreateObject("Level").AddComponent<LevelStateManager>();
      eng.Step(1.0f / 60.0f);
      if (k.where == Where::MidTurn) {
        // The result counts only while the finish state is current, so this case costs a heart
        // although a win is stored.
        level.currentState = &level.waitForInputState;
        level.finishState.finishState = FinishState::FinishStates::Win;  // a result left from before counts for nothing
      } else {
        level.currentState = &level.finishState;
        level.finishState.finishState =
            k.where == Where::Won ? FinishState::FinishStates::Win : FinishState::FinishStates::Lose;
      }
      eng.Quit();
      eng.Quit();  // the notice goes out once
    }
    // Read after the inner scope has closed, so a second request sent while the engine is torn
    // down would be counted too.
    EXPECT_EQ(listeners.hearts, k.hearts) << k.name;
    EventBroker::ResetAllForTests();
  }
}

TEST_F(LevelStateManagerTest, TheLevelsHandlesAreReleasedWhenTheManagerGoesEvenAfterAFailedRelease) {
  eng.assets().RegisterSprite("Picture", engine::Sprite{"Picture", {10, 10}});
  // Three loads of the same sprite give three separate handles, each of which has to be released.
  auto first = eng.assets().LoadAsync<engine::Sprite>("Picture");
  auto gone = eng.assets().LoadAsync<engine::Sprite>("Picture");
  auto last = eng.assets().LoadAsync<engine::Sprite>("Picture");
  // Released ahead of time so that the manager's own release of the middle handle fails.
  eng.assets().Release(gone);
  manager->loadedAssets = {first, gone, last};
  engine::ScopedLogCapture log;
  eng.Destroy(&manager->gameObject());
  eng.Step(kFrame);
  EXPECT_FALSE(first.IsValid());
  // This handle comes after the failing one, so it shows that the release goes on through the list
  // and does not stop at the first failure.
  EXPECT_FALSE(last.IsValid());
  EXPECT_TRUE(log->Contains("couldnt release!"));
  // No handle is left on the sprite, neither from the failed release nor from the two that worked.
  EXPECT_EQ(eng.assets().liveHandleCount("Picture"), 0u);
}

}  // namespace

namespace {

TEST(LevelStateManagerSound, TheAnnouncerSpeaksOfTheRunningLevelsObjectiveAndKeepsQuietInTutorials) {
  EventBroker::ResetAllForTests();
  engine::ScopedStorage storage;
  engine::ScopedLogCapture log;
  // The global generator is seeded so that the run gives the same result each time.
  engine::Random::Global().Seed(11);
  {
    engine::Engine eng;
    AudioManager& sound = eng.CreateObject("Sound").AddComponent<AudioManager>();
    LevelStateManager& level = eng.CreateObject("Level").AddComponent<LevelStateManager>();
    eng.Step(1.0f / 60.0f);
    // Returns the clip being spoken, or an empty text when the announcer is silent, so silence and
    // speech can be checked the same way.
    auto line = [&] {
      auto voice = sound.announcerAudioSource();
      return voice->isPlaying() ? voice->clip() : std::string();
    };
    level.currentLevelObjective = Ulvren::LevelData::Objective::Ice;
    level.isTutorial = true;
    // The announcer may keep quiet by chance, so a single silent call would prove little; twenty
    // in a row do better.
    for (int i = 0; i < 20; ++i) EventBroker::CallPlayObjectiveGroup();
    EXPECT_EQ(line(), "");

    level.isTutorial = false;
    int spoken = 0;
    // Stops at the first spoken line, so `spoken` ends as 1, or as 0 if all twenty calls stayed
    // silent.
    for (int i = 0; i < 20 && spoken == 0; ++i) {
      EventBroker::CallPlayObjectiveGroup();
      if (!line().empty()) ++spoken;
    }
    ASSERT_EQ(spoken, 1);
    // With Ice as the objective the spoken clip's name has to begin with "snow-"; rfind from
    // position 0 tests just the start.
    EXPECT_EQ(line().rfind("snow-", 0), 0u) << line();
  }
  // The level source is static and would outlive this engine, so it is cleared for the tests that
  // follow.
  AudioManager::SetLevelSource(nullptr);
  EventBroker::ResetAllForTests();
}

}  // namespace
