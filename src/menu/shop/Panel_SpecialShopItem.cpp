/*
 * Shows the reward's sprite; the first Close opens the shop tab before closing the popup, and
 * repeats do nothing.
 */
#include "menu/shop/Panel_SpecialShopItem.h"

#include "foundation/events/EventBroker.h"

void Panel_SpecialShopItem::Setup(const bus::SpriteRef& reward) {
  if (engine::Image* icon = rewardIcon.Get()) icon->SetSprite(reward);
}

void Panel_SpecialShopItem::Close() {
  if (closed_) return;
  closed_ = true;
  EventBroker::CallOnOpenTab(Ulvren::Tabs::Shop, {}, true);
  Popup::Close();
}
