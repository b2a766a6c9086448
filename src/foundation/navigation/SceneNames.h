#pragma once
// The names of the game's scenes, as the engine knows them.

class SceneNames {
 public:
  static constexpr const char* sLoading = "Loading";
  static constexpr const char* sMainMenu = "MainMenu";
  static constexpr const char* sGame = "Game";
};
