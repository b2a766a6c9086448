#pragma once
// The developer's panel, drawn with the immediate-mode interface over every scene of a debug
// build: a small "DevTool" button that opens rows to open a level, jump the garage story to a
// stage, add coins, special cars, wrenches and golden-reserve coins, set the Lucky Bonus mission,
// and wipe the save. One lives for the whole run (a second copy, brought by a later scene,
// destroys itself); while one lives the game-analytics service does not start.
//
// Opening the panel stops the map from being dragged (in the menu) or the board from taking
// touches (during a level); closing it lets them go again.

#include "engine/core/Component.h"

#include <string>

namespace engine {
class ImmediateUi;
}

class DevTool : public engine::Component {
 public:
  // The tool's object, made with the run-long managers at start-up: it survives every scene
  // load from there on.
  static void AddToGame();

  static inline bool created = false;

  bool showDevTool = false;
  std::string openLevelText = "0";
  std::string openStageText = "0";
  std::string coinText = "0";
  std::string powerUpText = "0";
  std::string missionNumber = "0";
  std::string wrenchText = "0";
  std::string piggyBanckText = "0";

  // What the panel draws and does, each time the interface draws.
  void OnGui(engine::ImmediateUi& ui);

  // The rows' actions, as their buttons run them.
  void OpenPanel();
  void CloseButton();
  void OpenLevel();
  void LoadStage();
  void AddCoin();
  void AddSpecialCar();
  void MiniGameMissionNumber();
  void AddWrench();
  void AddToPiggyBank();
  void ResetData();

  // The garage rows are offered only while the garage story is on screen.
  static bool GarageStoryShown();
  // Steps of the jump to a stage: the story back at its start with every saved choice deleted,
  // then every garage stage before `stageNumber` done with each quest's first option.
  static void ResetGarageSettings();
  static void SetLastStageOptions(int stageNumber);

  std::string Describe() const override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  int drawer_ = 0;
};
