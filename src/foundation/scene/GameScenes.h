#pragma once
// The game's scenes, built by code: the first scene (it only loads the start-up scene), the
// start-up scene "Loading" with every run-long manager and the start-up screen, the menu scene
// "MainMenu" and the level scene "Game".
//
// The menu and level scenes carry what every screen needs (the main camera, the "PanelCanvas"
// canvas, the navigation controller with its quit panel); the menu and the level add their own
// content with AddContent, which runs after the scene's own objects, in the order added:
//
//   GameScenes::AddContent(SceneNames::sGame, [](engine::Engine& e) { e.CreateObject("Level")...; });
//
//   GameScenes::Boot(engine);   // registers every scene and loads the first one

#include "engine/core/Engine.h"

#include <string>

class GameSceneManager;

class GameScenes {
 public:
  static constexpr const char* firstScene = "Init";
  static constexpr const char* sceneFlowContentFile = "GameSceneManager.json";
  static constexpr const char* startUpAnimator = "StartGameLoadingScreen";

  // Registers the first, start-up, menu and level scenes with the engine.
  static void Register(engine::Engine& engine);
  // Registers the scenes and loads the first one.
  static void Boot(engine::Engine& engine);

  static void AddContent(const std::string& scene, engine::SceneBuilder builder);
  // Forgets the content added (tests).
  static void ClearContent();

  // The scene flow's content: the configuration, the level records, the menu-tutorial steps and
  // the rate-us and special-offer levels. Errors are logged; what cannot be read keeps its default.
  static void LoadSceneFlowContent(GameSceneManager& manager);

 private:
  static void BuildFirstScene(engine::Engine& engine);
  static void BuildLoadingScene(engine::Engine& engine);
  static void BuildMenuScene(engine::Engine& engine);
  static void BuildGameScene(engine::Engine& engine);
  // The camera, the panel canvas and the navigation controller of the menu and level scenes;
  // answers the canvas.
  static engine::Object& BuildScreenBase(engine::Engine& engine);
  static void AddedContent(engine::Engine& engine, const std::string& scene);
};
