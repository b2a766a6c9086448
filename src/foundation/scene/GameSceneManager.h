#pragma once
// The run-long manager of the scene flow: it holds the configuration for everybody and knows
// which scene was loaded last, which level is being played and the player's open level.
//
// For now it carries only what the data owners read and write; scene loading, level start and
// restart and the menu refresh come with the scene flow.

#include "foundation/data/GameData.h"
#include "foundation/data/LevelData.h"

#include "engine/Component.h"
#include "engine/Handle.h"

#include <memory>
#include <optional>
#include <vector>

class LevelsType;

class GameSceneManager : public engine::Component {
 public:
  enum class Scenes : int { Game = 0, menu = 1 };

  // The single instance, or nullptr while there is none.
  static GameSceneManager* Instance();

  GameData gameData;
  // The level records in level-index order; the level builder reads the one of currentLevelData.
  std::vector<std::shared_ptr<LevelsType>> levelSettings;
  // Index of the level being played or about to be played.
  int currentLevel = 0;
  // The level-list entry of currentLevel; none outside a level.
  std::optional<Ulvren::LevelData> currentLevelData;
  // Mirror of the player's open level; only the level-progress owner writes it.
  int currentOpenLevel = 0;
  // The scene that was loaded last.
  Scenes activeScene = Scenes::Game;

  // True when the menu is the scene loaded last (false while there is no manager).
  static bool MenuIsActive();

 protected:
  // The first one becomes the instance, survives scene loads and hands its configuration to the
  // bus's coin raisers; a later one removes its own component.
  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Handle<GameSceneManager> instance_;
};
