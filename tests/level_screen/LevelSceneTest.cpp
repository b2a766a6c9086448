// The game's level scene carries the level screen, and the shipped first level plays in it.

#include "level_screen/controller/GameUiManager.h"
#include "level_screen/layout/LevelScreenLayout.h"
#include "puzzle/animation/GameAnimationManager.h"
#include "puzzle/core/LevelScene.h"
#include "puzzle/level/LevelRecordLoader.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/scene/GameScenes.h"

#include "engine/core/Engine.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelScene, TheGamesLevelSceneHasTheLevelScreenAndItsFirstLevelStarts) {
  EventBroker::ResetAllForTests();
  engine::ScopedStorage storage;
  GameScenes::ClearContent();
  LevelScene::AddToGame();
  LevelScreenLayout::AddToGame();
  {
    engine::Engine eng;
    GameScenes::Register(eng);
    GameSceneManager& scenes = eng.CreateObject("Managers").AddComponent<GameSceneManager>();
    eng.DontDestroyOnLoad(scenes.gameObject());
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
    ASSERT_TRUE(eng.RunUntil([&] { return level->currentState == &level->tutorialWaitForInputState; }, 60 * 20));
    EXPECT_EQ(ui->numberOfMovesText->text(), std::to_string(level->carLimit));
    EXPECT_GT(ui->maxScoreValue, 0);
  }
  GameScenes::ClearContent();
  EventBroker::ResetAllForTests();
}

}  // namespace
