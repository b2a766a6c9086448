// A new player's first session, played from the first scene through the game's own buttons and
// the boards of levels 1 to 5: all 64 onboarding keys reach the game-analytics service in the
// funnel's order, each once.

#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/startup/StartupFixture.h"
#include "level_screen/layout/LevelScreenLayout.h"
#include "level_screen/popups/Popup_LevelData.h"
#include "foundation/scene/GameSceneManager.h"
#include "menu/campaign_map/CampaignMapButton.h"
#include "menu/garage/GarageManager.h"
#include "menu/scene/MenuScene.h"
#include "online/AnalyticsEventManager.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/core/LevelScene.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/StartPoint.h"

#include "engine/device/AnalyticsRecorder.h"
#include "engine/device/GameAnalyticsService.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using startuptest::GameStartTest;

bool Press(engine::Engine& e, const char* name) {
  engine::Object* o = e.Find(name);
  engine::Button* b = o != nullptr ? o->GetComponent<engine::Button>() : nullptr;
  return b != nullptr && b->Click();
}

// The onboarding keys the game-analytics service received, in order: the garage, the levels and
// the level popup send "newonboarding:puzzle:" and the key, the menu tutorial "onboarding:puzzle:"
// or "onboarding:" and the key.
std::vector<std::string> OnboardingKeys(const engine::AnalyticsRecorder& recorder) {
  std::vector<std::string> keys;
  for (const engine::AnalyticsRecord& r : recorder.Of(engine::GameAnalyticsService::kName, "design")) {
    const std::string id = r.data.value("eventId", std::string());
    for (const std::string prefix : {"newonboarding:puzzle:", "onboarding:puzzle:", "onboarding:"})
      if (id.starts_with(prefix)) {
        keys.push_back(id.substr(prefix.size()));
        break;
      }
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

// The taps that win levels 1 to 5, as recorded for the campaign test (tests/puzzle/CampaignWins.h).
const std::vector<std::vector<engine::Vec2Int>> kFirstWins = {
    {{3, 5}, {1, 5}, {3, 5}}, {{1, 5}, {3, 5}}, {{0, 5}, {2, 5}, {3, 5}, {5, 5}}, {{0, 5}, {0, 5}}, {{1, 4}, {1, 4}}};

// What a level's tutorial step asks for besides a tap: the dialogue's button, the rainbow car's
// button the hand points at. Pressed as the hand shows it; false when the step asks for none.
bool PressTutorialButton(engine::Engine& e) {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || !level->isTutorial) return false;
  if (engine::Object* skip = e.Find("SkipButton"); skip != nullptr && skip->activeInHierarchy())
    return skip->GetComponent<engine::Button>()->Click();
  for (const TutorialSettings& step : level->tutorialSettings)
    if (step.useAtMoveNumbers == level->numberOftoturialMovesDone && step.handPointerAt == TutorialSettings::HandPointerAt::RainbowCarButton)
      return Press(e, "JokerButton");
  return false;
}

TEST_F(GameStartTest, ANewPlayersFirstSessionSendsTheFunnelKeysInOrder) {
  LevelScene::AddToGame();
  LevelScreenLayout::AddToGame();
  MenuScene::AddToGame();
  ASSERT_TRUE(StartGame());
  // The player presses what the onboarding offers: the dialogue's next button, the tutorial box's
  // button, a chest's open button, the menu tutorial's buttons, a popup's claim, the quest button
  // and its do button, a choice and its confirmation, play and the level popup's play, the map
  // tab and level 5 on the map; in a level the taps that win it, then the win panel's garage
  // button. An eager player: the level popup's play and the win panel's garage button, which
  // start a scene change, are pressed on every frame until the scene changes, and each key still
  // goes once.
  size_t taps = 0;
  int winPanelFrames = 0, playCooldown = 0, tapCooldown = 0;
  const auto played = [&] {
    const std::vector<std::string> keys = OnboardingKeys(*platform->analyticsRecorder);
    return !keys.empty() && keys.back() == "64-Level-5-Done";
  };
  EXPECT_TRUE(engine->RunUntil(
      [&] {
        if (played()) return true;
        if (engine->activeSceneName() == SceneNames::sGame) {
          LevelStateManager* level = LevelStateManager::Instance();
          GameSceneManager* scenes = GameSceneManager::Instance();
          const int index = scenes != nullptr && scenes->currentLevelData ? scenes->currentLevelData->levelIndex : -1;
          const bool waiting = level != nullptr && (level->currentState == &level->waitForInputState ||
                                                    level->currentState == &level->tutorialWaitForInputState);
          if (waiting && --tapCooldown <= 0 && PressTutorialButton(*engine)) tapCooldown = 30;
          if (waiting && index >= 0 && index < static_cast<int>(kFirstWins.size()) && taps < kFirstWins[static_cast<size_t>(index)].size() &&
              tapCooldown <= 0 && TapStartPoint(*engine, kFirstWins[static_cast<size_t>(index)][taps])) {
            ++taps;
            tapCooldown = 30;
          }
          // The win panel's garage button, on every frame once the panel has settled (pressed
          // while it slides in, the panel's finished slide runs on a level screen that is gone).
          if (engine->Find("GarageButton") != nullptr && ++winPanelFrames > 240) Press(*engine, "GarageButton");
          return false;
        }
        taps = 0;
        winPanelFrames = 0;
        ClientCoordinator* screens = ClientCoordinator::Instance();
        for (Popup* p : screens != nullptr ? screens->popups() : std::vector<Popup*>{})
          if (auto* popup = dynamic_cast<Popup_LevelData*>(p)) {
            if (engine::Object* play = popup->playLevelBigButton.Get(); play != nullptr && play->activeInHierarchy())
              play->GetComponent<engine::Button>()->Click();
            return false;
          }
        // The garage's buttons one at a time, as the onboarding's hand shows them.
        if (playCooldown > 0 && --playCooldown > 0) return false;
        const GarageManager* garage = GarageManager::Instance();
        const char* choice = garage != nullptr && garage->optionSelected ? "Confirm" : "Option1";
        for (const char* button : {"NextButton", "OkButton", "OpenButton", "DialogButton", "FakeButton", "ClaimButton", "WaitingSceneButton", choice, "DoButton",
                                   "QuestButton"})
          if (Press(*engine, button)) return false;
        // The map tab, then level 5 on the map.
        const std::vector<std::string> keys = OnboardingKeys(*platform->analyticsRecorder);
        const bool onTheMap = std::find(keys.begin(), keys.end(), "57-Tap-On-CampaignMap") != keys.end();
        if (Press(*engine, "PlayButton") || (!onTheMap && Press(*engine, "CampaignMapButton"))) {
          playCooldown = 30;
          return false;
        }
        if (engine::Object* five = engine->Find("MapLevel5"); five != nullptr && onTheMap)
          if (CampaignMapButton* b = five->GetComponent<CampaignMapButton>(); b != nullptr && b->btn.Get() != nullptr && b->btn->Click())
            playCooldown = 30;
        return false;
      },
      60 * 600));
  std::vector<std::string> want;
  for (const std::string& key : AnalyticsEventManager::EventKeys())
    if (key.size() > 3 && std::isdigit(static_cast<unsigned char>(key[0])) && key[2] == '-') want.push_back(key);
  std::sort(want.begin(), want.end());
  ASSERT_EQ(want.size(), 64u);
  EXPECT_EQ(OnboardingKeys(*platform->analyticsRecorder), want);
}

}  // namespace
