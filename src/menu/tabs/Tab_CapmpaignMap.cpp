/*
 * Opens the campaign map by sliding its root up from below, with a separate canvas of side buttons
 * one layer above it, and closes it after a delay. The steps shared by both ways of opening sit in
 * the `opened` lambda, run at once or when the slide completes. `isOpen` turns true before the
 * slide and false when the delayed close has run, which TabHandler::OpenTab relies on.
 */
#include "menu/tabs/Tab_CapmpaignMap.h"

#include "menu/tabs/TabHandler.h"

#include "foundation/events/EventBroker.h"

#include "engine/time/Tweens.h"

void Tab_CapmpaignMap::SetSideButtons(int order, bool enabled) {
  if (engine::Canvas* side = campaignMapSideBtnsCanvas.Get()) {
    side->SetSortingOrder(order);
    side->SetEnabled(enabled);
  }
}

void Tab_CapmpaignMap::TabOpen(TabHandler& tabHandler, std::function<void()> onOpen, bool switchAnimation) {
  if (isOpen || isLocked) return;
  EventBroker::CallPlaySound("CITY-BACKGROUND");
  SelectButton(tabHandler.campaignMapButton.rect.Get(), tabHandler.campaignMapButton.icon.Get());
  SetLayer(slidingOrder, true, 1);
  SetSideButtons(sideSlidingOrder, true);
  isOpen = true;

  auto opened = [this, onOpen = std::move(onOpen)](bool slid) {
    SetOrder(openOrder);
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(1);
    SetSideButtons(sideOpenOrder, true);
    // The map's first visit at open level 4 goes on into its tutorial.
    if (slid && EventBroker::CallReturnOpenLevel() == tutorialOpenLevel) EventBroker::CallRequestLevelData(tutorialOpenLevel);
    if (onOpen) onOpen();
  };
  engine::Object* root = rootObject.Get();
  if (!switchAnimation || root == nullptr) {
    opened(false);
    return;
  }
  // A height of 1920 starts the root at y -960, from where the slide brings it to 0.
  root->transform().SetLocalPosition({0, -tabHandler.screenHeight * slideStartBelow, 0});
  engine::Tweens::MoveLocal(*root, engine::Vec3{0, 0, 0}, tabSwitchTime)
      .SetEase(engine::Ease::InOutSine)
      .OnComplete([opened = std::move(opened)] { opened(true); });
}

void Tab_CapmpaignMap::TabClose(TabHandler& tabHandler, bool /*switchAnimation*/) {
  DeSelectButton(tabHandler.campaignMapButton.rect.Get(), tabHandler.campaignMapButton.icon.Get());
  // Waits as long as the incoming tab slides, so the map is still drawn beneath it.
  tabHandler.After(tabSwitchTime, [this] {
    EventBroker::CallStopSound("CITY-BACKGROUND");
    SetLayer(closedOrder, false, 0);
    SetSideButtons(sideClosedOrder, false);
    isOpen = false;
  });
}
