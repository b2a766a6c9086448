/*
 * Decides whether the golden reserve button stays visible and whether the reserve is presented
 * without a tap. Enabling it leads, a frame later, to ButtonCheck, which refreshes the full
 * bubble, applies the level limit and may go on to ShowGoldReserve. That opens the popup or
 * collects the unlock pickup, depending on a saved flag. The popup gets a callback to CheckValue,
 * so the bubble follows a purchase.
 */
#include "menu/golden_reserve/GoldenReserveUI.h"

#include "menu/golden_reserve/Popup_GoldenReserve.h"
#include "menu/main_menu/MainMenuManager.h"
#include "menu/unlockables/goldenReserveUnlockable.h"

#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/time/Routine.h"

void GoldenReserveUI::OnEnable() {
  StartRoutine([this]() -> engine::Routine {
    co_await engine::NextFrame();
    ButtonCheck();
  });
}

void GoldenReserveUI::ButtonCheck() {
  CheckValue();
  if (EventBroker::CallReturnOpenLevel() < openAtLevelIndex) {
    gameObject().SetActive(false);
    return;
  }
  GameSceneManager* scenes = GameSceneManager::Instance();
  if (scenes != nullptr && scenes->showGoldReserve) ShowGoldReserve();
}

void GoldenReserveUI::ShowGoldReserve() {
  // Checked again because this method is public and can be called without ButtonCheck. Index 16
  // stops here, 17 passes.
  if (EventBroker::CallReturnOpenLevel() < openAtLevelIndex) return;
  engine::SaveRead<bool> unlocked = engine::Storage::Save().GetBool(MainMenuManager::goldReserveUnlockedKey);
  // A failed read counts as not unlocked and takes the pickup branch.
  if (unlocked.ok() && unlocked.value) {
    OpenGoldenReserve_Popup();
    if (GameSceneManager* scenes = GameSceneManager::Instance()) scenes->showGoldReserve = false;
    return;
  }
  if (goldenReserveUnlockable* pickup = goldenReserveUnlockable::instance()) pickup->GetCollected();
  else if (GameSceneManager* scenes = GameSceneManager::Instance()) scenes->showGoldReserve = false;
  if (!engine::Storage::Save().SetBool(MainMenuManager::goldReserveUnlockedKey, true)) engine::Log::Error("data save/load error");
}

void GoldenReserveUI::OpenGoldenReserve_Popup() {
  ClientCoordinator* screens = ClientCoordinator::Instance();
  if (screens == nullptr) return;
  // The callback holds a handle, so a popup that outlives this button calls nothing.
  if (Popup_GoldenReserve* popup = screens->OpenPopup<Popup_GoldenReserve>())
    popup->Setup([self = engine::MakeHandle(this)] {
      if (GoldenReserveUI* button = self.Get()) button->CheckValue();
    });
}

void GoldenReserveUI::CheckValue() {
  // The locator is asked only once it is initialised; without the service the bubble is hidden.
  const GoldenReserveManager* service = ServiceLocator::IsInited() ? ServiceLocator::TryFind<GoldenReserveManager>() : nullptr;
  if (engine::Object* bubble = fullBubble_GO.Get()) bubble->SetActive(service != nullptr && service->IsFull());
}
