/*
 * Holds the menu's one shared set of callbacks and a fallback that starts a level without the
 * popup.
 */
#include "menu/MenuLinks.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Log.h"

MenuLinks& MenuLinks::Get() {
  static MenuLinks links;
  return links;
}

void MenuLinks::Reset() { Get() = MenuLinks(); }

void MenuLinks::StartLevelDirectly(int index) {
  GameSceneManager* scenes = GameSceneManager::Instance();
  if (scenes == nullptr) return;
  engine::Log::Info("menu: no level popup; starting level {} directly", index);
  EventBroker::CallOnSetTargetLevel(index);
  const Ulvren::CurrencyRespone heart = EventBroker::CallSubtractEnergyRequest();
  // The target level is already set by now; without a heart, the out-of-energy panel replaces the
  // scene load.
  if (!heart.success) {
    EventBroker::CallShowOutOFEnergyPanel();
    return;
  }
  scenes->LoadGameSceneAt(0);
}
