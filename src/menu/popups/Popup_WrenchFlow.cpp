/*
 * Opens the wrench popup from its menu button and closes it before the level is loaded.
 */
#include "menu/popups/Popup_WrenchFlow.h"

#include "menu/main_menu/MainMenuManager.h"

#include "foundation/navigation/ClientCoordinator.h"

#include "engine/core/Engine.h"

void Popup_WrenchFlow::Close() {
  if (closed_) return;
  closed_ = true;
  Popup::Close();
}

void Popup_WrenchFlow::Play() {
  if (closed_) return;
  MainMenuManager* menu = engine().FindObjectOfType<MainMenuManager>();
  Close();
  // Without a menu manager in the scene, Play only closes the popup.
  if (menu != nullptr) menu->LoadLevel();
}

void WrenchFlowUI::OnButtonClick() {
  if (ClientCoordinator* screens = ClientCoordinator::Instance()) screens->OpenPopup<Popup_WrenchFlow>();
}
