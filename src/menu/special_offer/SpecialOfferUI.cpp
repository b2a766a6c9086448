/*
 * Decides whether the special deal's button stays in the menu and opens the deal's popup, by
 * itself at most once for each time the shared flag is set.
 */
#include "menu/special_offer/SpecialOfferUI.h"

#include "menu/special_offer/Popup_SpecialOffer.h"

#include "foundation/data/GameData.h"
#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/storage/Storage.h"
#include "engine/time/Routine.h"

void SpecialOfferUI::OnEnable() {
  StartRoutine([this]() -> engine::Routine {
    co_await engine::NextFrame();
    ShowSpecialOffer();
  });
}

void SpecialOfferUI::ShowSpecialOffer() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  // Without a deal to sell (none configured, or the list was refused) the button stays away too.
  const bool noDeal = scenes == nullptr || scenes->gameData.specialDeals.empty();
  // Open level 25 hides the button, 26 keeps it. A missing scene manager counts as no deal, so
  // `scenes` can be used below without another check.
  if (EventBroker::CallReturnOpenLevel() < openAtLevel || engine::Storage::Save().HasKey(GameData::kSpecialDealKey) || noDeal) {
    gameObject().SetActive(false);
    return;
  }
  if (scenes->showSpecialOffer) OpenSpecialOffer_Popup();
}

void SpecialOfferUI::OpenSpecialOffer_Popup() {
  ClientCoordinator* screens = ClientCoordinator::Instance();
  if (screens == nullptr) return;
  // The popup gets a handle to the button, so a purchase answered after the button is gone does
  // nothing to it.
  if (Popup_SpecialOffer* popup = screens->OpenPopup<Popup_SpecialOffer>())
    popup->Setup([button = gameObject().handle()] {
      if (engine::Object* o = button.Get()) o->SetActive(false);
    });
  // Cleared even if no popup came up, but not when the coordinator is missing.
  if (GameSceneManager* scenes = GameSceneManager::Instance()) scenes->showSpecialOffer = false;
}
