#pragma once
// The level screen's end and pause screens, on a canvas of their own above the in-play display
// that keeps the 1080 × 1920 reference screen whatever the real screen's size: the out-of-moves panels, the win panel (stars, score, coins, wrenches, golden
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
  // Sorting orders: the end screens above the level's interface (10), the coordinator's popups
  // above them.
  static constexpr int kCanvasOrder = 20;
  static constexpr int kPopupsOrder = 30;

  // Registers the flying coin's template and the popups the level scene opens.
  static void Register(engine::Engine& engine);
  // Builds the screens for `ui`, and scales the scene's popup canvas to the reference screen.
  static void Build(engine::Engine& engine, GameUiManager& ui);
};
