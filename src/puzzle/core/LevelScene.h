#pragma once
// The puzzle's part of the level scene "Game": the board camera (the scene's "MainCamera" when it
// has one, so that the board is drawn and touched through one camera), the level state, the effect
// animations and the level builder, created in that order so that the level state has started
// when the builder builds (both start in the scene's first frame, in creation order). The
// board's templates are registered first. The level screen adds its own objects to the scene.

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

#include <string>

class GameAnimationManager;
class LevelStateManager;
class LoadLevel;

class LevelScene {
 public:
  LevelScene() = delete;


  struct Parts {
    engine::ObjectHandle camera;
    engine::Handle<LevelStateManager> levelState;
    engine::Handle<GameAnimationManager> animations;
    engine::Handle<LoadLevel> builder;
  };

  // Creates the puzzle's objects in the current scene.
  static Parts Build(engine::Engine& engine);
  // Adds Build to the content of the game's level scene (GameScenes).
  static void AddToGame();
};
