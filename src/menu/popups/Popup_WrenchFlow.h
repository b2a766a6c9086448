#pragma once
// What wrenches are for: a popup of pictures and texts, opened by the wrench information button.

#include "foundation/navigation/Popup.h"

class Popup_WrenchFlow : public Popup {
 public:
  void Close() override;

 private:
  bool closed_ = false;
};

// The wrench information button of the menu.
class WrenchFlowUI : public engine::Component {
 public:
  void OnButtonClick();
};
