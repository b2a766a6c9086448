/*
 * Opens and closes the garage tab along with its sounds, its play button, its scroll blocker and
 * the one-time load of its stage. TabOpen sets these up at once and then slides the root in or
 * settles it directly; TabClose hides the play button at once and undoes the rest after
 * tabSwitchTime. The sounds and the blocker started by one are taken back by the other, so the two
 * must change together.
 */
#include "menu/tabs/Tab_Garage.h"

#include "menu/MenuLinks.h"
#include "menu/tabs/TabHandler.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"
#include "engine/time/Tweens.h"

void Tab_Garage::LoadStage() {
  if (MenuLinks::Get().loadGarageStage) MenuLinks::Get().loadGarageStage();
  else engine::Log::Info("garage tab: the garage story is not there; no stage to load");
}

void Tab_Garage::TabOpen(TabHandler& tabHandler, std::function<void()> onOpen, bool switchAnimation) {
  if (isOpen || isLocked) return;
  if (engine::Object* play = tabHandler.playButton.Get()) play->SetActive(EventBroker::CallReturnOpenLevel() != 0);
  EventBroker::CallAddToScrollBlockers(scrollBlockerId);
  EventBroker::CallPlaySound("GARAGE-BACKGROUND");
  EventBroker::CallPlaySound("GARAGE-MUSIC");
  EventBroker::CallStopSound("menu");
  SelectButton(tabHandler.garageButton.rect.Get(), tabHandler.garageButton.icon.Get());
  SetLayer(slidingOrder, true, 1);
  engine::Object* root = rootObject.Get();
  if (root != nullptr) root->SetActive(true);
  isOpen = true;

  // Cleared before the load runs, so the stage is asked for once per tab object, whichever way it
  // opens.
  const bool first = firstTimeInGarage;
  firstTimeInGarage = false;
  if (switchAnimation && root != nullptr) {
    const engine::Vec3 at = root->transform().localPosition();
    // From rest at x 0, a width of 1080 starts the root at -1080.
    root->transform().SetLocalPosition({at.x - tabHandler.screenWith, at.y, 0});
    if (first) tabHandler.FrameDelay(&Tab_Garage::LoadStage);
    engine::Tweens::MoveLocal(*root, engine::Vec3{0, 0, 0}, tabSwitchTime)
        .SetEase(engine::Ease::InOutSine)
        .OnComplete([this, onOpen = std::move(onOpen)] {
          SetOrder(openOrder);
          if (onOpen) onOpen();
        });
    return;
  }
  SetOrder(openOrder);
  // Without the slide, a first `onOpen` waits for the stage's frame, so TabHandler goes on
  // refusing switches until then.
  if (first) {
    tabHandler.FrameDelay([onOpen = std::move(onOpen)] {
      LoadStage();
      if (onOpen) onOpen();
    });
  } else if (onOpen) {
    onOpen();
  }
}

void Tab_Garage::TabClose(TabHandler& tabHandler, bool /*switchAnimation*/) {
  DeSelectButton(tabHandler.garageButton.rect.Get(), tabHandler.garageButton.icon.Get());
  if (engine::Object* play = tabHandler.playButton.Get()) play->SetActive(false);
  tabHandler.After(tabSwitchTime, [this] {
    EventBroker::CallRemoveFromScrollBlockers(scrollBlockerId);
    EventBroker::CallStopSound("GARAGE-BACKGROUND");
    EventBroker::CallStopSound("GARAGE-MUSIC");
    EventBroker::CallPlaySound("menu");
    SetLayer(closedOrder, false, 0);
    if (engine::Object* root = rootObject.Get()) root->SetActive(false);
    isOpen = false;
  });
}
