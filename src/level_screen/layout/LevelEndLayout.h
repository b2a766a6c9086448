#pragma once
// The level screen's end and pause screens, built onto the level's interface canvas after the
// in-play display: the out-of-moves panels, the win panel (stars, score, coins, wrenches, golden
// reserve, win-streak bar, the ways on), the lose panel (retry, give up, the purchase offer), the
// pause menu with its music and sound switches, and the restart and leave confirmations. Every
// position, size and colour is in the table at the top of LevelEndLayout.cpp, in pixels of the
// 1080 × 1920 screen from the bottom-left corner.

#include "engine/core/Engine.h"

class GameUiManager;

class LevelEndLayout {
 public:
  LevelEndLayout() = delete;

  static constexpr const char* kFlyingCoin = "FlyingCoin";

  // Registers the flying coin's template and the popups the level scene opens.
  static void Register(engine::Engine& engine);
  static void Build(engine::Engine& engine, engine::Object& root, GameUiManager& ui);
};
