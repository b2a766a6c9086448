/*
 * Opens the shop above the other tabs and closes it after a delay. The content is set up before
 * the layer is shown, and `onOpen` runs after the slide, or at once when there is no slide or no
 * root.
 */
#include "menu/tabs/Tab_Shop.h"

#include "menu/MenuLinks.h"
#include "menu/tabs/TabHandler.h"

#include "foundation/events/EventBroker.h"

#include "engine/time/Tweens.h"

void Tab_Shop::TabOpen(TabHandler& tabHandler, std::function<void()> onOpen, bool switchAnimation) {
  if (isOpen || isLocked) return;
  if (MenuLinks::Get().setUpShop) MenuLinks::Get().setUpShop();
  EventBroker::CallAddToScrollBlockers(scrollBlockerId);
  SelectButton(tabHandler.shopButton.rect.Get(), tabHandler.shopButton.icon.Get());
  SetLayer(slidingOrder, true, 1);
  isOpen = true;

  engine::Object* root = rootObject.Get();
  if (!switchAnimation || root == nullptr) {
    SetOrder(openOrder);
    if (onOpen) onOpen();
    return;
  }
  // A width of 1080 puts the root at x 1080, one full screen to the right, before it moves to 0.
  root->transform().SetLocalPosition({tabHandler.screenWith, 0, 0});
  engine::Tweens::MoveLocal(*root, engine::Vec3{0, 0, 0}, tabSwitchTime)
      .SetEase(engine::Ease::InOutSine)
      .OnComplete([this, onOpen = std::move(onOpen)] {
        SetOrder(openOrder);
        if (onOpen) onOpen();
      });
}

void Tab_Shop::TabClose(TabHandler& tabHandler, bool /*switchAnimation*/) {
  DeSelectButton(tabHandler.shopButton.rect.Get(), tabHandler.shopButton.icon.Get());
  // The blocker and `isOpen` hold until the delay ends, so TabOpen does nothing in between.
  tabHandler.After(tabSwitchTime, [this] {
    EventBroker::CallRemoveFromScrollBlockers(scrollBlockerId);
    SetLayer(closedOrder, false, 0);
    isOpen = false;
  });
}
