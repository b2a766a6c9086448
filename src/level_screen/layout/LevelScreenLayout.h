#pragma once
// The level screen's objects in the level scene "Game": the interface canvas with the header (the
// next car and the cars left at the right, the objective counters in the middle, the pause button
// at the left), the score bar with its stars below it, the garage meter in the bottom band, and
// the overlays (praise banner, ribbon, reward and unlock panels, win, lose and out-of-moves
// panels, tutorial dim); the background behind the board; the templates of the flying effects;
// the moves-left conversion's car for the level's animation service. Every position, size,
// colour and font size is in the table at the top of LevelScreenLayout.cpp, for the portrait
// phone screen of 1080 × 1920.

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

class GameUiManager;

class LevelScreenLayout {
 public:
  LevelScreenLayout() = delete;

  // Template keys of the flying effects.
  static constexpr const char* kScorePopup = "ScorePopup";
  static constexpr const char* kCarTrail = "CarSpawnTrail";
  static constexpr const char* kGarageTrail = "GarageTrail";
  static constexpr const char* kObjectiveIcon = "FlyingObjectiveIcon";
  static constexpr const char* kDestructionParticle = "DestructionParticle";

  // Registers the templates, sprites and state behaviours the screen uses (keys already taken
  // are left alone).
  static void Register(engine::Engine& engine);
  // Builds the level screen in the current scene; the puzzle's objects are built first.
  static engine::Handle<GameUiManager> Build(engine::Engine& engine);
  // Adds Build to the content of the game's level scene.
  static void AddToGame();
};
