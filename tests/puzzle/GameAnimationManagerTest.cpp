// The level's effect animations: removed pieces shrink and are released while the turn loop waits
// for each, idle breathing, moves added one at a time, and the moves left turned into score.

#include "puzzle/animation/GameAnimationManager.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/rendering/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Where the effects wait hands over once the effects end; it stays there.
struct Parked : BaseState {
  // Empty on purpose: nothing here moves the level on, so currentState still reads as this state
  // when a test looks at it.
  void StateEnter(LevelStateManager&) override {}
  void StateUpdate(LevelStateManager&) override {}
  void StateExit(LevelStateManager&) override {}
};

// Writes bus raises down as text in one shared list, so a test can compare the order across
// sounds, score, moves and ends, not just that each one happened.
struct Heard {
  std::vector<std::string> events;
  // Engine time in seconds for each "moves" entry, in the same order. Clearing events does not
  // clear this list.
  std::vector<double> moveTimes;
  void Sound(const std::string& name) { events.push_back("play " + name); }
  void Stop(const std::string& name) { events.push_back("stop " + name); }
  void Score(int value) { events.push_back("score " + std::to_string(value)); }
  void End() { events.push_back("end"); }
  void Moves(const std::string& text) {
    events.push_back("moves " + text);
    moveTimes.push_back(engine::Engine::Get().time().time);
  }
  void MovesEnd() { events.push_back("moves end"); }
};

class GameAnimationManagerTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  // The reset comes first: it drops what an earlier test left on the bus, and run any later it
  // would drop the subscriptions made here. The closing frame gives the new components a first
  // update before a test body begins.
  GameAnimationManagerTest() {
    EventBroker::ResetAllForTests();
    EventBroker::PlaySound.Subscribe(&heard, &Heard::Sound);
    EventBroker::StopSound.Subscribe(&heard, &Heard::Stop);
    EventBroker::SetScoreValue.Subscribe(&heard, &Heard::Score);
    EventBroker::OnCarToScoreAnimationEnd.Subscribe(&heard, &Heard::End);
    EventBroker::SetNextCarMoveNumber.Subscribe(&heard, &Heard::Moves);
    EventBroker::addToMovesEnd.Subscribe(&heard, &Heard::MovesEnd);
    scenes = &eng.CreateObject("Managers").AddComponent<GameSceneManager>();
    level = &eng.CreateObject("Level State Manager").AddComponent<LevelStateManager>();
    animations = &eng.CreateObject("Game Animation Manager").AddComponent<GameAnimationManager>();
    eng.assets().RegisterTemplate("Piece", [](engine::Object& o) { o.AddComponent<engine::SpriteRenderer>(); });
    eng.Step(kFrame);
  }
  // Members are destroyed in reverse order, so heard goes before eng. Emptying the bus here means
  // a raise made while the engine is torn down cannot reach a dead recorder.
  ~GameAnimationManagerTest() override { EventBroker::ResetAllForTests(); }

  // Waits for the load, so the piece can be used at once. The pointer is good until the instance
  // is released; tests that look at a piece after that keep its handle.
  engine::Object* MakePiece() { return eng.assets().InstantiateAsync("Piece").WaitForCompletion(); }
  // The list holds one entry per running effect, so the same name can stand in it several times; a
  // plain "contains" would not tell two shrinking pieces from one.
  size_t Entries(const std::string& name) const {
    return static_cast<size_t>(std::count(level->activeVFX.begin(), level->activeVFX.end(), name));
  }

  engine::Engine eng;
  Heard heard;
  GameSceneManager* scenes = nullptr;
  LevelStateManager* level = nullptr;
  GameAnimationManager* animations = nullptr;
};

TEST_F(GameAnimationManagerTest, EveryRemovedPieceHoldsTheTurnUntilItIsReleasedAThirdOfASecondLater) {
  std::vector<engine::ObjectHandle> pieces;
  for (int i = 0; i < 3; ++i) pieces.push_back(MakePiece()->handle());
  Parked parked;
  // The second argument is the state that vfxState hands over to once activeVFX is empty.
  level->GoToState(&level->vfxState, &parked);
  EventBroker::CallDestroyAnimation(pieces[0]);
  EventBroker::CallDestroyAnimation(pieces[1]);
  EXPECT_EQ(Entries("CarDestroyAnimation"), 2u);
  // It swells first, then shrinks; the release comes before the shrink is over.
  eng.StepSeconds(0.1);
  EXPECT_GT(pieces[0]->transform().localScale().x, 1.1f);
  EventBroker::CallDestroyAnimation(pieces[2]);
  EXPECT_EQ(Entries("CarDestroyAnimation"), 3u);
  // The first two pieces are now about 0.32 s into their animation and gone; the third, started
  // 0.1 s later, is at about 0.22 s and still holds the turn.
  eng.StepSeconds(0.22);
  EXPECT_EQ(Entries("CarDestroyAnimation"), 1u);
  EXPECT_FALSE(pieces[0].IsValid());
  EXPECT_FALSE(pieces[1].IsValid());
  ASSERT_TRUE(pieces[2].IsValid());
  EXPECT_GT(pieces[2]->transform().localScale().x, 0.0f);
  EXPECT_EQ(level->currentState, &level->vfxState);

  eng.StepSeconds(0.12);
  EXPECT_FALSE(pieces[2].IsValid());
  EXPECT_EQ(eng.assets().liveInstanceCount("Piece"), 0u);
  // The wait state needs one more update to see the empty list and hand over.
  eng.Step(kFrame);
  EXPECT_EQ(level->currentState, &parked);
  // parked is a local, while the level lives on in the fixture; without this the level would keep
  // a pointer to a destroyed state.
  level->currentState = nullptr;
}

TEST_F(GameAnimationManagerTest, APieceGoneBeforeItsAnimationEndsStillFreesTheTurn) {
  engine::Object* piece = MakePiece();
  EventBroker::CallDestroyAnimation(piece->handle());
  // Released behind the animation's back. The entry must still be removed, or the list would never
  // empty and the turn would wait forever.
  eng.assets().ReleaseInstance(piece);
  eng.StepSeconds(0.35);
  EXPECT_EQ(Entries("CarDestroyAnimation"), 0u);
}

TEST_F(GameAnimationManagerTest, ABreathIsThreeSquashesWithoutHoldingTheTurn) {
  engine::Object* car = MakePiece();
  EventBroker::CallPlayCarBreathingAnimation(car->handle());
  EXPECT_TRUE(level->activeVFX.empty());
  eng.StepSeconds(0.18);
  EXPECT_NEAR(car->transform().localScale().y, 1.05f, 0.01f);
  EXPECT_NEAR(car->transform().localScale().x, 1.0f, 0.01f);
  eng.StepSeconds(0.17);
  EXPECT_NEAR(car->transform().localScale().x, 0.95f, 0.01f);
  eng.StepSeconds(0.2);
  // An exact comparison: the breath has to finish on scale one itself, since a small remainder
  // would add up over repeated breaths.
  EXPECT_EQ(car->transform().localScale(), engine::Vec3::one());
}

TEST_F(GameAnimationManagerTest, MovesAreAddedOneAtATimeWhileTheTurnWaits) {
  engine::Object& counter = eng.CreateObject("Moves");
  animations->movesText = counter.handle();
  animations->movesTextChangeSpeed = 0.4f;
  level->carLimit = 2;
  // With 0.4 s a step, the three moves start near 0, 0.4 and 0.8 s and the last wait ends near 1.2
  // s. The checks at 1.1 s and 1.25 s fall on either side of that end.
  animations->AddCarToCarList(3);
  EXPECT_EQ(Entries("AddingMoves"), 1u);
  eng.StepSeconds(0.2);
  EXPECT_NEAR(counter.transform().localScale().x, 1.3f, 0.05f);
  eng.StepSeconds(0.9);
  EXPECT_EQ(Entries("AddingMoves"), 1u);  // the third step's wait is not over
  eng.StepSeconds(0.15);
  EXPECT_EQ(Entries("AddingMoves"), 0u);
  EXPECT_EQ(level->carLimit, 5);
  ASSERT_EQ(heard.moveTimes.size(), 3u);
  // Raises land on frames, so a gap may be off by a frame; the tolerance is one and a half frames,
  // 0.025 s.
  EXPECT_NEAR(heard.moveTimes[1] - heard.moveTimes[0], 0.4, 1.5 / 60);
  EXPECT_NEAR(heard.moveTimes[2] - heard.moveTimes[1], 0.4, 1.5 / 60);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"moves 3", "play ADD-TO-MOVES", "moves 4", "play ADD-TO-MOVES",
                                                    "moves 5", "play ADD-TO-MOVES", "moves end"}));
  EXPECT_EQ(counter.transform().localScale(), engine::Vec3::one());

  heard.events.clear();
  // Adding nothing still raises the end, within the call itself and without an entry, so whoever
  // waits for it is not left hanging.
  animations->AddCarToCarList(0);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"moves end"}));
  EXPECT_TRUE(level->activeVFX.empty());
}

TEST_F(GameAnimationManagerTest, OnTheFirstLevelsTheMovesLeftGoToTheScoreAtOnce) {
  // Index 8 still takes the direct path; the CarToScore fixture uses 9, the other side of the
  // boundary.
  scenes->currentLevel = 8;
  level->carLimit = 4;
  engine::ScopedLogCapture log;
  EventBroker::CallPlayCarToScoreAnimation();
  // Four moves give a single raise of 1200, or 300 a move, with no frame stepped in between.
  EXPECT_EQ(heard.events, (std::vector<std::string>{"score 1200", "end"}));
  EXPECT_TRUE(log->Contains("Carrrr to score"));
}

class CarToScore : public GameAnimationManagerTest {
 protected:
  CarToScore() {
    eng.assets().RegisterSprite("CarToScore_Red", engine::Sprite{"CarToScore_Red", {300, 200}});
    // One sprite and one colour leave nothing else to pick, so the tests can name the exact
    // picture and text colour they expect.
    animations->carToScoreCarSprites = {"CarToScore_Red"};
    animations->carToScoreColors = {engine::Color(1, 0, 0, 1)};
    engine::Object& clip = eng.CreateObject("Car To Score");
    animations->carToScoreAnimator = engine::MakeHandle(&clip.AddComponent<engine::Animator>());
    // The clip and the cover start inactive, so finding them active later proves that the call
    // switched them on.
    clip.SetActive(false);
    cover = &eng.CreateObject("Cover");
    cover->SetActive(false);
    animations->backgroundCover = cover->handle();
    engine::Object& picture = eng.CreateObject("Car Picture");
    animations->carToScoreCarImage = engine::MakeHandle(&picture.AddComponent<engine::Image>());
    animations->ScoreText = engine::MakeHandle(&eng.CreateObject("Score Text").AddComponent<engine::Text>());
    scenes->currentLevel = 9;
  }
  engine::Object* cover = nullptr;
};

TEST_F(CarToScore, LaterLevelsShowOneCarPerStepAndEndWhenNoMoveIsLeft) {
  level->carLimit = 4;
  // Counted beforehand because the level may already hold assets; the call should add just the
  // car's sprite.
  const size_t preloads = level->loadedAssets.size();
  EventBroker::CallPlayCarToScoreAnimation();
  EXPECT_EQ(heard.events, (std::vector<std::string>{"play CAR-TO-SCORE-1", "play CAR-TO-SCORE-BACKGROUND"}));
  EXPECT_TRUE(animations->carToScoreAnimator->gameObject().activeSelf());
  EXPECT_TRUE(cover->activeSelf());
  EXPECT_EQ(animations->carToScoreCarImage->sprite(), "CarToScore_Red");
  EXPECT_EQ(animations->ScoreText->color(), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(level->loadedAssets.size(), preloads + 1);
  EXPECT_EQ(level->carLimit, 4);  // the car's clip lowers it

  heard.events.clear();
  // Set by hand in place of the clip, so that the next call finds no move left and takes the
  // closing branch.
  level->carLimit = 0;
  EventBroker::CallPlayCarToScoreAnimation();
  EXPECT_EQ(heard.events, (std::vector<std::string>{"stop CAR-TO-SCORE-BACKGROUND", "end"}));
  EXPECT_FALSE(cover->activeSelf());
}

TEST_F(CarToScore, AWinWithNoMoveLeftEndsOnTheFirstStep) {
  level->carLimit = 0;
  EventBroker::CallPlayCarToScoreAnimation();
  // The background sound is stopped even though this run never started it.
  EXPECT_EQ(heard.events, (std::vector<std::string>{"stop CAR-TO-SCORE-BACKGROUND", "end"}));
  EXPECT_EQ(animations->moveCounter, 0);
}

TEST_F(CarToScore, TheSeventeenthCarAndEveryLaterOneRepeatTheLastStepSound) {
  // More moves than the 18 calls below, so none of them can reach the closing branch.
  level->carLimit = 30;
  for (int car = 1; car <= 18; ++car) EventBroker::CallPlayCarToScoreAnimation();
  std::vector<std::string> steps;
  // The background sound shares the prefix of the step sounds, so it is left out by its full name.
  for (const std::string& e : heard.events)
    if (e.rfind("play CAR-TO-SCORE-", 0) == 0 && e != "play CAR-TO-SCORE-BACKGROUND") steps.push_back(e);
  ASSERT_EQ(steps.size(), 18u);
  EXPECT_EQ(steps[0], "play CAR-TO-SCORE-1");
  // Index 15 is the sixteenth car, the last with a sound number of its own; from index 16 on the
  // number stays at 16.
  EXPECT_EQ(steps[15], "play CAR-TO-SCORE-16");
  EXPECT_EQ(steps[16], "play CAR-TO-SCORE-16");
  EXPECT_EQ(steps[17], "play CAR-TO-SCORE-16");
}

}  // namespace
