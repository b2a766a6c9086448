#pragma once
// The menu scene's content: the header, the three tabs (the campaign map, the garage story and
// the shop) with the tab bar, the map's side buttons, the menu's panels and pickups, the update
// panel of the version check, the menu's controller and tab handler, and the templates of its
// small screens.
//
//   MenuScene::AddToGame();   // before the game boots: the menu scene is built with this content

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

class MainMenuManager;
class TabHandler;

class MenuScene {
 public:
  struct Parts {
    engine::Handle<MainMenuManager> menu;
    engine::Handle<TabHandler> tabs;
  };

  // The menu's sorting orders: tabs slide below 10, header and tab bar above them, the menu's own
  // panels above those, and the screen coordinator's popups on top of everything.
  static constexpr int headerOrder = 12;
  static constexpr int menuPanelsOrder = 20;
  static constexpr int popupsOrder = 30;

  // Builds the content into the running scene (which carries the "PanelCanvas").
  static Parts Build(engine::Engine& engine);
  // Adds Build to the menu scene's content.
  static void AddToGame();
};
