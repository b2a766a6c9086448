/*
 * Connects one car to the garage story through the event broker. OnCreated sends the quests out,
 * starts listening for saved settings and puts a handle to the car on GarageManager, so the quests
 * must be filled in first. SetQuestData and DoQuest only pass the call on.
 */
#include "menu/garage/QuestManager.h"

#include "menu/garage/GarageManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Image.h"

#include <algorithm>

void QuestManager::Awake() {
  RegisterAnimationEvent("SetQuestData", [this] { SetQuestData(); });
}

void QuestManager::OnCreated() {
  EventBroker::CallOnSendCurrenQuestData(quests);
  if (!subscribed_) EventBroker::OnSetLoadedSettings.Subscribe(this, &QuestManager::SetLoadedSettings);
  subscribed_ = true;
  if (GarageManager* garage = GarageManager::Instance()) garage->car = engine::MakeHandle(this);
}

// A car destroyed before OnCreated ran was not subscribed, so there is nothing to undo.
void QuestManager::OnDestroy() {
  if (subscribed_) EventBroker::OnSetLoadedSettings.Unsubscribe(this, &QuestManager::SetLoadedSettings);
  subscribed_ = false;
}

void QuestManager::SetQuestData() {
  if (GarageManager* garage = GarageManager::Instance()) garage->SetQuestData();
}

void QuestManager::DoQuest() { EventBroker::CallOnDoQuest(); }

void QuestManager::SetLoadedSettings(const CarQuestSave& savedData) {
  // The shortest list sets the limit: 5 sprites, 4 flags and 6 quests restore 4 parts.
  const size_t n = std::min({savedData.sprites.size(), savedData.mustBeRemoved.size(), quests.size()});
  for (size_t i = 0; i < n; ++i) {
    engine::Object* part = quests[i]->spriteRenderer.Get();
    if (part == nullptr) continue;
    const std::string& sprite = savedData.sprites[i];
    // A missing or unknown sprite keeps the part's current picture; its visibility is still
    // restored below.
    if (!sprite.empty() && engine().assets().HasSprite(sprite))
      if (auto* image = part->GetComponent<engine::Image>()) image->SetSprite(sprite);
    part->SetActive(!savedData.mustBeRemoved[i]);
  }
}
