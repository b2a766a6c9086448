#pragma once
// A level screen on its own: an engine with an empty bus, the scene flow with a score curve that
// maps every fraction to itself, a level state with no board, and the level screen as the game
// builds it. The save file is the test's own, with the garage open.

#include "level_screen/controller/GameUiManager.h"
#include "level_screen/layout/LevelScreenLayout.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Engine.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

class ScreenFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    EventBroker::ResetAllForTests();
    engine::Storage::Save().SetBool("GarageUnlocked", true);
    scenes = &eng.CreateObject("Managers").AddComponent<GameSceneManager>();
    scenes->gameData.scoreProgressCurve = Ulvren::FloatCurve({{0, 0}, {1, 1}});
    level = &eng.CreateObject("Level State Manager").AddComponent<LevelStateManager>();
    level->numberOfObjectives = 3;
    level->carLimit = 7;
    PuzzleTemplates::Register(eng.assets());
    BeforeLevelScreen();
    ui = LevelScreenLayout::Build(eng).Get();
    eng.Step(kFrame);
  }
  void TearDown() override { EventBroker::ResetAllForTests(); }
  // What the game has running before a level's screen is built (the run-long services).
  virtual void BeforeLevelScreen() {}

  int Entries(const std::string& effect) const {
    return static_cast<int>(std::count(level->activeVFX.begin(), level->activeVFX.end(), effect));
  }
  void Seconds(double seconds) { eng.StepSeconds(seconds); }

  engine::ScopedStorage storage;
  engine::Engine eng;
  GameSceneManager* scenes = nullptr;
  LevelStateManager* level = nullptr;
  GameUiManager* ui = nullptr;
};
