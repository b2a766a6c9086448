// A new player's first minutes, played through the game's own buttons and the board from the first
// scene: the onboarding keys reach the game-analytics service in the funnel's order, through
// level 1 and back in the garage, up to level 2's start.

#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/startup/StartupFixture.h"
#include "level_screen/layout/LevelScreenLayout.h"
#include "level_screen/popups/Popup_LevelData.h"
#include "menu/garage/GarageManager.h"
#include "menu/scene/MenuScene.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/core/LevelScene.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/StartPoint.h"

#include "engine/device/AnalyticsRecorder.h"
#include "engine/device/GameAnalyticsService.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using startuptest::GameStartTest;

bool Press(engine::Engine& e, const char* name) {
  engine::Object* o = e.Find(name);
  engine::Button* b = o != nullptr ? o->GetComponent<engine::Button>() : nullptr;
  return b != nullptr && b->Click();
}

// The onboarding keys the game-analytics service received, in order.
std::vector<std::string> OnboardingKeys(const engine::AnalyticsRecorder& recorder) {
  static const std::string prefix = "newonboarding:puzzle:";
  std::vector<std::string> keys;
  for (const engine::AnalyticsRecord& r : recorder.Of(engine::GameAnalyticsService::kName, "design")) {
    const std::string id = r.data.value("eventId", std::string());
    if (id.starts_with(prefix)) keys.push_back(id.substr(prefix.size()));
  }
  return keys;
}

// A finger on the start point at `cell` of the running level's board, down and up.
bool TapStartPoint(engine::Engine& e, engine::Vec2Int cell) {
  LevelStateManager* level = LevelStateManager::Instance();
  engine::Handle<StartPoint> start;
  if (level == nullptr || level->mainCamera.Get() == nullptr || !GridFunctions::TryGetStartPoint(level->board, cell, start)) return false;
  const engine::Vec3 at = level->mainCamera->WorldToScreenPoint(start->transform().position());
  engine::Input::Get().InjectTouchDown(0, {at.x, at.y});
  e.StepFrames(1);
  engine::Input::Get().InjectTouchUp(0, {at.x, at.y});
  e.StepFrames(1);
  return true;
}

TEST_F(GameStartTest, ANewPlayersFirstSessionSendsTheFunnelKeysInOrderThroughLevelOne) {
  LevelScene::AddToGame();
  LevelScreenLayout::AddToGame();
  MenuScene::AddToGame();
  ASSERT_TRUE(StartGame());
  // The player presses what the onboarding offers: the dialogue's next button, the tutorial box's
  // button, a chest's open button, the menu tutorial's button, a popup's claim, the quest button
  // and its do button, a choice and its confirmation, then play and the level popup's play; in level 1 the taught start point, then the win panel's garage button.
  // Each press once, as a player does: the play buttons and the garage button start a scene
  // change that takes a few frames.
  const Popup* started = nullptr;
  bool tapped = false, toGarage = false;
  int winPanelFrames = 0, playCooldown = 0;
  const auto played = [&] {
    const std::vector<std::string> keys = OnboardingKeys(*platform->analyticsRecorder);
    return !keys.empty() && keys.back() == "20-Level-2-Start";
  };
  EXPECT_TRUE(engine->RunUntil(
      [&] {
        if (played()) return true;
        if (engine->activeSceneName() == SceneNames::sGame) {
          started = nullptr;
          LevelStateManager* level = LevelStateManager::Instance();
          if (!tapped && level != nullptr && level->currentState == &level->tutorialWaitForInputState)
            tapped = TapStartPoint(*engine, {2, 5});
          // The win panel's garage button, once the panel has settled (pressed while it slides
          // in, the panel's finished slide runs on a level screen that is gone).
          if (!toGarage && engine->Find("GarageButton") != nullptr && ++winPanelFrames > 240) toGarage = Press(*engine, "GarageButton");
          return false;
        }
        tapped = toGarage = false;
        winPanelFrames = 0;
        ClientCoordinator* screens = ClientCoordinator::Instance();
        for (Popup* p : screens != nullptr ? screens->popups() : std::vector<Popup*>{})
          if (auto* popup = dynamic_cast<Popup_LevelData*>(p)) {
            if (engine::Object* play = popup->playLevelBigButton.Get(); play != nullptr && play->activeInHierarchy() && started != p)
              if (play->GetComponent<engine::Button>()->Click()) started = p;
            return false;
          }
        if (playCooldown > 0 && --playCooldown > 0) return false;
        const GarageManager* garage = GarageManager::Instance();
        const char* choice = garage != nullptr && garage->optionSelected ? "Confirm" : "Option1";
        for (const char* button : {"NextButton", "OkButton", "OpenButton", "DialogButton", "ClaimButton", choice, "DoButton", "QuestButton"})
          if (Press(*engine, button)) return false;
        if (Press(*engine, "PlayButton")) playCooldown = 30;
        return false;
      },
      60 * 120));
  EXPECT_EQ(OnboardingKeys(*platform->analyticsRecorder),
            (std::vector<std::string>{"01-D1", "02-Wrench-Recieve-1", "03-Tap-On-Wrench-Button 1", "04-Tap-On-Do 1", "05-D2",
                                      "06-Tap-On-Play-Button 1", "07-Tap-On-Start-Level 1", "08-Level-1-Start", "09-Level-1-First-Tap",
                                      "12-Level-1-Done", "13-Tap-On-Garage 1", "14-Tap-On-Wrench-Button 2", "15-Tap-On-Do 2",
                                      "16-Select-Color-Done", "17-D3", "18-Tap-On-Play-Button 2", "19-Tap-On-Start-Level 2",
                                      "20-Level-2-Start"}));
}

}  // namespace
