// A new player's first minutes, played through the game's own buttons from the first scene: the
// onboarding keys reach the game-analytics service in the funnel's order up to the first level.

#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/startup/StartupFixture.h"
#include "level_screen/layout/LevelScreenLayout.h"
#include "level_screen/popups/Popup_LevelData.h"
#include "menu/scene/MenuScene.h"
#include "puzzle/core/LevelScene.h"

#include "engine/device/GameAnalyticsService.h"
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

TEST_F(GameStartTest, ANewPlayersFirstVisitSendsTheFunnelKeysInOrderUpToTheFirstLevel) {
  LevelScene::AddToGame();
  LevelScreenLayout::AddToGame();
  MenuScene::AddToGame();
  ASSERT_TRUE(StartGame());
  // The player presses what the onboarding offers: the dialogue's next button, the tutorial box's
  // button, the quest button and its do button, then play and the level popup's play.
  bool started = false;
  ASSERT_TRUE(engine->RunUntil(
      [&] {
        if (engine->activeSceneName() == SceneNames::sGame) return true;
        ClientCoordinator* screens = ClientCoordinator::Instance();
        for (Popup* p : screens != nullptr ? screens->popups() : std::vector<Popup*>{})
          if (auto* popup = dynamic_cast<Popup_LevelData*>(p)) {
            // One press, once the popup is up.
            if (engine::Object* play = popup->playLevelBigButton.Get(); play != nullptr && play->activeInHierarchy() && !started)
              started = play->GetComponent<engine::Button>()->Click();
            return false;
          }
        for (const char* button : {"NextButton", "OkButton", "DoButton", "QuestButton", "PlayButton"})
          if (Press(*engine, button)) break;
        return false;
      },
      3600));
  engine->StepFrames(120);  // the level is built

  std::vector<std::string> keys;
  for (const engine::AnalyticsRecord& r : platform->analyticsRecorder->Of(engine::GameAnalyticsService::kName, "design")) {
    const std::string id = r.data.value("eventId", std::string());
    if (id.starts_with("newonboarding:puzzle:")) keys.push_back(id.substr(std::string("newonboarding:puzzle:").size()));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"01-D1", "02-Wrench-Recieve-1", "03-Tap-On-Wrench-Button 1", "04-Tap-On-Do 1", "05-D2",
                                            "06-Tap-On-Play-Button 1", "07-Tap-On-Start-Level 1", "08-Level-1-Start"}));
}

}  // namespace
