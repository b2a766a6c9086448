#pragma once
// What wrenches are for: a popup of pictures and texts, opened by the wrench information button
// and the header's wrench "+"; its play button starts the next level, where wrenches are won.

#include "foundation/navigation/Popup.h"

#include "engine/core/Handle.h"
#include "engine/ui/Button.h"

class Popup_WrenchFlow : public Popup {
 public:
  engine::Handle<engine::Button> playButton;

  void Close() override;
  // Closes the popup and starts the level (MainMenuManager::LoadLevel).
  void Play();

 private:
  bool closed_ = false;
};

// The wrench information button of the menu.
class WrenchFlowUI : public engine::Component {
 public:
  void OnButtonClick();
};
