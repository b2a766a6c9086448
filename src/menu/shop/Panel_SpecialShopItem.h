#pragma once
// The popup that announces a shop bundle's extra reward (opened by the main menu the first time a
// tile with one is laid out in a run); closing it takes the player to the shop tab.

#include "foundation/events/EventBrokerTypes.h"
#include "foundation/navigation/Popup.h"

#include "engine/core/Handle.h"
#include "engine/ui/Image.h"

class Panel_SpecialShopItem : public Popup {
 public:
  engine::Handle<engine::Image> rewardIcon;

  void Setup(const bus::SpriteRef& reward);
  void Close() override;

 private:
  bool closed_ = false;
};
