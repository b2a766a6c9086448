/*
 * Keeps one button and its label on the level the player can play. Both ask CurrentLevel afresh,
 * so no level is stored here, and the label is redrawn on the bus event from Awake until
 * OnDestroy.
 */
#include "menu/scene/CampaignMapPlaceholder.h"

#include "menu/main_menu/MainMenuManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/ui/Localization.h"

#include <fmt/format.h>

void CampaignMapPlaceholder::Awake() { EventBroker::CheckCampaignButtons.Subscribe(this, &CampaignMapPlaceholder::Refresh); }

void CampaignMapPlaceholder::OnDestroy() { EventBroker::CheckCampaignButtons.Unsubscribe(this, &CampaignMapPlaceholder::Refresh); }

int CampaignMapPlaceholder::CurrentLevel() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  const int count = scenes != nullptr ? static_cast<int>(scenes->levelSettings.size()) : 0;
  // Without a scene manager the count is 0. A missing result becomes -1, which blanks the label
  // and makes the button do nothing.
  return MainMenuManager::PlayableLevel(EventBroker::CallReturnOpenLevel(), count).value_or(-1);
}

void CampaignMapPlaceholder::Refresh() {
  engine::Text* label = levelLabel.Get();
  if (label == nullptr) return;
  const int level = CurrentLevel();
  // Levels count from 0 in code and from 1 on screen: level 4 is shown as 5.
  label->SetText(level < 0 ? std::string() : fmt::format(fmt::runtime(engine::Localization::Shared().Get("level-title")), level + 1));
}

void CampaignMapPlaceholder::OnLevelButton() {
  const int level = CurrentLevel();
  if (level < 0) return;
  EventBroker::CallPlaySound("CLICK-1");
  EventBroker::CallGetButtonRectAtIndex(level);
  EventBroker::CallRequestLevelData(level);
}
