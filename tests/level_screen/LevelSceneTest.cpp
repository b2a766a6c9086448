// The game's level scene carries the level screen, and the shipped first level plays in it.

#include "level_screen/controller/GameUiManager.h"
#include "level_screen/layout/LevelScreenLayout.h"
#include "puzzle/animation/GameAnimationManager.h"
#include "puzzle/core/LevelScene.h"
#include "puzzle/level/LevelRecordLoader.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/data/GameData.h"
#include "foundation/events/EventBroker.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/scene/GameScenes.h"

#include "engine/core/Engine.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

namespace {

// Goes the way of the real game: content is registered, the game scene is loaded by name, and the
// shipped first level runs until it waits for input.
TEST(LevelScene, TheGamesLevelSceneHasTheLevelScreenAndItsFirstLevelStarts) {
  EventBroker::ResetAllForTests();
  // Gives the test its own storage for as long as it runs, apart from what other tests have saved.
  engine::ScopedStorage storage;
  GameScenes::ClearContent();
  // Both pieces of content have to be added before the scenes are registered and loaded, since the
  // level scene is made up from them.
  LevelScene::AddToGame();
  LevelScreenLayout::AddToGame();
  {
    engine::Engine eng;
    GameScenes::Register(eng);
    GameSceneManager& scenes = eng.CreateObject("Managers").AddComponent<GameSceneManager>();
    // Loading a scene removes the objects of the old one. The manager has to survive that, because
    // it carries the level record and index set below.
    eng.DontDestroyOnLoad(scenes.gameObject());
    (void)GameData::Load(scenes.gameData);
    scenes.levelSettings = {LevelRecordLoader::LoadLevel(0).record};
    scenes.currentLevel = 0;
    scenes.currentLevelData = Ulvren::LevelData{"1", 0, false, false};
    eng.LoadScene(SceneNames::sGame);
    eng.StepFrames(2);

    GameUiManager* ui = eng.FindObjectOfType<GameUiManager>();
    ASSERT_NE(ui, nullptr);
    GameAnimationManager* animations = eng.FindObjectOfType<GameAnimationManager>();
    ASSERT_NE(animations, nullptr);
    EXPECT_TRUE(animations->carToScoreAnimator.IsValid()) << "the moves-left conversion has its car";
    LevelStateManager* level = LevelStateManager::Instance();
    ASSERT_NE(level, nullptr);
    // Runs frame by frame with a limit of 1200 frames, twenty seconds at 60 per second, so a level
    // that never starts fails the test and does not hang it.
    ASSERT_TRUE(eng.RunUntil([&] { return level->currentState == &level->tutorialWaitForInputState; }, 60 * 20));
    EXPECT_EQ(ui->numberOfMovesText->text(), std::to_string(level->carLimit));
    EXPECT_GT(ui->maxScoreValue, 0);
  }
  // The engine is already destroyed at the end of the block above, so no scene is still using the
  // content cleared here.
  GameScenes::ClearContent();
  EventBroker::ResetAllForTests();
}

}  // namespace

namespace {

// From level index 9 on, every move left is one car of the conversion's clip: it takes the move,
// scores it and asks for the next; the conversion ends once no move is left.
TEST(LevelScene, TheConversionClipTurnsEveryMoveLeftIntoScoreAndEnds) {
  EventBroker::ResetAllForTests();
  engine::ScopedStorage storage;
  {
    engine::Engine eng;
    GameSceneManager& scenes = eng.CreateObject("Managers").AddComponent<GameSceneManager>();
    scenes.currentLevel = 9;
    // A straight line from 0 to 1, so progress on the score bar follows the score evenly.
    scenes.gameData.scoreProgressCurve = Ulvren::FloatCurve({{0, 0}, {1, 1}});
    LevelStateManager& level = eng.CreateObject("Level State Manager").AddComponent<LevelStateManager>();
    eng.CreateObject("Game Animation Manager").AddComponent<GameAnimationManager>();
    GameUiManager* ui = LevelScreenLayout::Build(eng).Get();
    eng.Step(1.0f / 60.0f);
    // Four moves left mean four cars, each taking one move and adding the same score.
    level.carLimit = 4;
    EventBroker::CallSetScore(3000, 0);
    int ended = 0;
    struct Counter {
      int* n;
      void End() { ++*n; }
    } counter{&ended};
    EventBroker::OnCarToScoreAnimationEnd.Subscribe(&counter, &Counter::End);
    EventBroker::CallPlayCarToScoreAnimation();
    ASSERT_TRUE(eng.RunUntil([&] { return ended > 0; }, 60 * 10));
    // One more second after the first end shows that the conversion does not report its end twice.
    eng.StepSeconds(1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(level.carLimit, 0);
    EXPECT_EQ(ui->scoreValue, 4 * GameAnimationManager::kScorePerMoveLeft);
    EXPECT_EQ(ui->numberOfMovesText->text(), "0");
    // The counter is local to this block and must leave the event before it is destroyed.
    EventBroker::OnCarToScoreAnimationEnd.Unsubscribe(&counter, &Counter::End);
  }
  EventBroker::ResetAllForTests();
}

}  // namespace
