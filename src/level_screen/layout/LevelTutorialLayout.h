#pragma once
// The level screen's special-car buttons, their buy panel and the tutorial overlay: the dark
// panel, the tutorial containers that draw lifted elements above it, the arrow, the hand, the
// dialogue box and the anchors they are placed at. Every position, size, colour and font size is
// in the table at the top of LevelTutorialLayout.cpp (the 1080 × 1920 portrait screen).

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

class GameUiManager;

class LevelTutorialLayout {
 public:
  LevelTutorialLayout() = delete;

  // Key prefix of the dialogue box's texts in the text table.
  static constexpr const char* kDialoguePrefix = "Tutorial_";

  // Registers the sprites of the buttons, the pointers and the dialogue pictures.
  static void Register(engine::Engine& engine);
  // Builds the buttons, the overlay and the buy panel under the level screen's canvas `root`, in
  // drawing order: the buttons below the dark panel, the tutorial containers, pointers, dialogue
  // box and buy panel above it; and hands them to `ui`.
  static void Build(engine::Engine& engine, engine::Object& root, GameUiManager& ui);
};
