/*
 * Builds the three menu tabs, keeps `currentTab` and serves tab requests from the event bus and
 * the tab buttons. Both request paths end in OpenTab, which starts the new tab's opening, then the
 * old tab's closing, and holds `isOpening` until the opening reports back. A lock has two sides:
 * the tab's `isLocked`, which OpenTab checks, and the look of its button. Awake must build the
 * tabs before it subscribes, because the lock and hand handlers use them without a null check. The
 * tabs in turn take the screen size and their delayed steps from the handler.
 */
#include "menu/tabs/TabHandler.h"

#include "foundation/audio/AudioManager.h"
#include "foundation/data/EnumText.h"
#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/time/Routine.h"
#include "engine/time/Tweens.h"

#include <fmt/format.h>

namespace {

// SetLock walks the eight bits of this mask, so a tab whose value lay above them could not be
// locked through it.
constexpr int kLockBits = 0xFF;

// T needs the three TabState fields; what a single tab needs beyond them, such as the map's side
// buttons canvas, Awake sets afterwards.
template <class T>
std::unique_ptr<T> BuildTab(const TabHandler::TabParts& parts) {
  auto tab = std::make_unique<T>();
  tab->canvas = parts.canvas;
  tab->canvasGroup = parts.canvasGroup;
  tab->rootObject = parts.root;
  return tab;
}

}  // namespace

void TabHandler::Awake() {
  tab_CapmpaignMap = BuildTab<Tab_CapmpaignMap>(campaignMapParts);
  tab_CapmpaignMap->campaignMapSideBtnsCanvas = campaignMapSideBtnsCanvas;
  tab_Garage = BuildTab<Tab_Garage>(garageParts);
  tab_Shop = BuildTab<Tab_Shop>(shopParts);

  // OnTabClick is overloaded, so its address is ambiguous without the cast; OnDestroy needs the
  // same cast to name the same handler.
  EventBroker::OnOpenTab.Subscribe(this, static_cast<void (TabHandler::*)(Ulvren::Tabs, const bus::Callback&, bool)>(
                                             &TabHandler::OnTabClick));
  EventBroker::OnGetActiveTab.Subscribe(this, &TabHandler::GetActiveTab);
  EventBroker::OnLockTabs.Subscribe(this, &TabHandler::LockTabs);
  EventBroker::OnUnlockTabs.Subscribe(this, &TabHandler::UnlockTabs);
  EventBroker::OnShowHandOnTabs.Subscribe(this, &TabHandler::ShowHandOnTabs);
  EventBroker::OnHideHandOnTabs.Subscribe(this, &TabHandler::HideHandOnTabs);
  // The lambda captures nothing, so the source given to AudioManager holds no pointer to this
  // handler.
  AudioManager::SetTabKindSource([](const TabState* tab) { return tab != nullptr ? tab->kind() : Ulvren::Tabs::None; });
}

void TabHandler::Start() {
  // With corners at x -540 and 540 the width is 1080. When a marker is missing the size stays 0,
  // and a slide measured by it starts without an offset.
  const engine::Object* left = leftCornerOfScreen.Get();
  const engine::Object* right = rightCornerOfScreen.Get();
  // Measured in the tabs' own units, which the slides move their roots by.
  if (left != nullptr && right != nullptr) screenWith = right->transform().localPosition().x - left->transform().localPosition().x;
  const engine::Object* center = centerOfScreen.Get();
  const engine::Object* top = topOfScreen.Get();
  // Centre to top is half the height, so a distance of 960 gives 1920.
  if (center != nullptr && top != nullptr) screenHeight = 2 * (top->transform().localPosition().y - center->transform().localPosition().y);
}

void TabHandler::OnDestroy() {
  EventBroker::OnOpenTab.Unsubscribe(this, static_cast<void (TabHandler::*)(Ulvren::Tabs, const bus::Callback&, bool)>(
                                               &TabHandler::OnTabClick));
  EventBroker::OnGetActiveTab.Unsubscribe(this, &TabHandler::GetActiveTab);
  EventBroker::OnLockTabs.Unsubscribe(this, &TabHandler::LockTabs);
  EventBroker::OnUnlockTabs.Unsubscribe(this, &TabHandler::UnlockTabs);
  EventBroker::OnShowHandOnTabs.Unsubscribe(this, &TabHandler::ShowHandOnTabs);
  EventBroker::OnHideHandOnTabs.Unsubscribe(this, &TabHandler::HideHandOnTabs);
  // The slides' completions reach the tabs, which go with the handler.
  for (const TabParts* parts : {&campaignMapParts, &garageParts, &shopParts})
    if (engine::Object* root = parts->root.Get()) engine::Tweens::KillTweensOf(*root);
  currentTab = nullptr;
}

// Null stands for a value that is none of the three tabs; OnTabClick then returns without running
// `onComplete`.
TabState* TabHandler::TabOf(Ulvren::Tabs tab) const {
  switch (tab) {
    case Ulvren::Tabs::Shop: return tab_Shop.get();
    case Ulvren::Tabs::CampaignMap: return tab_CapmpaignMap.get();
    case Ulvren::Tabs::Garage: return tab_Garage.get();
    default: return nullptr;
  }
}

void TabHandler::OnTabClick(Ulvren::Tabs tab, const bus::Callback& onComplete, bool switchAnimation) {
  TabState* target = TabOf(tab);
  if (target == nullptr) return;
  OpenTab(target, onComplete, switchAnimation);
}

void TabHandler::OnTabClick(int tabNumber) {
  switch (tabNumber) {
    case 1: OpenTab(tab_Shop.get(), {}, true); break;
    case 2: OpenTab(tab_CapmpaignMap.get(), {}, true); break;
    case 3: OpenTab(tab_Garage.get(), {}, true); break;
    default: break;
  }
}

bool TabHandler::OpenTab(TabState* tabState, std::function<void()> onOpened, bool switchAnimation) {
  // A tab still closing counts as open: opening it now would leave the switch waiting for an
  // opening that never comes.
  if (tabState == nullptr || tabState == currentTab || isOpening || tabState->isLocked || tabState->isOpen) return false;
  // Set before TabOpen, because an opening without a slide may run the callback before TabOpen
  // returns; set afterwards, the flag would stay true and block further switches.
  isOpening = true;
  engine::Handle<TabHandler> self = engine::MakeHandle(this);
  tabState->TabOpen(*this, [self, onOpened = std::move(onOpened)] {
    // Runs before the flag is cleared, so a switch requested from inside `onOpened` is refused.
    // When the tab opens without a slide, `currentTab` can still be the old tab at this point.
    if (onOpened) onOpened();
    if (TabHandler* handler = self.Get()) handler->isOpening = false;
  }, switchAnimation);
  if (currentTab != nullptr) currentTab->TabClose(*this, switchAnimation);
  currentTab = tabState;
  return true;
}

TabState* TabHandler::GetActiveTab() { return currentTab; }

void TabHandler::SetButtonLock(TabButton& parts, TabState& tab, bool locked) {
  if (engine::Button* button = parts.button.Get()) button->SetInteractable(!locked);
  engine::Object* lock = parts.lock.Get();
  if (locked) {
    if (lock != nullptr) lock->SetActive(true);
  } else {
    engine::Animator* animator = parts.lockAnimator.Get();
    // When the clip plays, the lock object is left active, since hiding it now would hide the clip
    // too.
    const bool animated = animator != nullptr && animator->HasState("Unlock") && animator->Play("Unlock");
    // Without the lock's animation the lock simply goes.
    if (!animated && lock != nullptr) lock->SetActive(false);
  }
  tab.Lock(locked);
}

// A mask of 5 visits bits 1 and 4 and skips the rest; a bit without a tab falls to `default`.
void TabHandler::SetLock(Ulvren::Tabs tabs, bool locked) {
  const int bits = static_cast<int>(tabs) & kLockBits;
  for (int bit = 1; bit <= kLockBits; bit <<= 1) {
    if ((bits & bit) == 0) continue;
    switch (static_cast<Ulvren::Tabs>(bit)) {
      case Ulvren::Tabs::Garage: SetButtonLock(garageButton, *tab_Garage, locked); break;
      case Ulvren::Tabs::CampaignMap: SetButtonLock(campaignMapButton, *tab_CapmpaignMap, locked); break;
      case Ulvren::Tabs::Shop: SetButtonLock(shopButton, *tab_Shop, locked); break;
      default: break;
    }
  }
}

void TabHandler::LockTabs(Ulvren::Tabs tabs) { SetLock(tabs, true); }
void TabHandler::UnlockTabs(Ulvren::Tabs tabs) { SetLock(tabs, false); }

void TabHandler::ShowHandOnTabs(Ulvren::Tabs tabs) {
  if (tabs != Ulvren::Tabs::CampaignMap) return;
  if (engine::Object* hand = campaignMapButtonHand.Get()) hand->SetActive(true);
  // Only the map may be tapped while the hand points at it; the other buttons keep their look.
  tab_Garage->Lock(true);
  tab_Shop->Lock(true);
}

// The garage and shop locks set by ShowHandOnTabs stay in place here; UnlockTabs is what clears
// them.
void TabHandler::HideHandOnTabs(Ulvren::Tabs tabs) {
  if (tabs != Ulvren::Tabs::CampaignMap) return;
  if (engine::Object* hand = campaignMapButtonHand.Get()) hand->SetActive(false);
}

void TabHandler::FrameDelay(std::function<void()> action) {
  StartRoutine([action = std::move(action)]() -> engine::Routine {
    co_await engine::NextFrame();
    if (action) action();
  });
}

// The tabs' closings pass a raw `this`, so the routine must not outlive the handler, which owns
// the tabs.
void TabHandler::After(float seconds, std::function<void()> action) {
  StartRoutine([seconds, action = std::move(action)]() -> engine::Routine {
    co_await engine::WaitForSeconds(seconds);
    if (action) action();
  });
}

// Before a tab has opened, and with nothing locked, the text is `tabs=CampaignMap,Garage,Shop
// active=none`.
std::string TabHandler::Describe() const {
  const auto name = [](const TabState* tab) -> std::string {
    return tab == nullptr ? "none" : std::string(Ulvren::EnumToText(tab->kind()));
  };
  std::string locked;
  for (const TabState* tab : {static_cast<const TabState*>(tab_CapmpaignMap.get()), static_cast<const TabState*>(tab_Garage.get()),
                              static_cast<const TabState*>(tab_Shop.get())})
    if (tab != nullptr && tab->isLocked) {
      if (!locked.empty()) locked += ',';
      locked += name(tab);
    }
  return fmt::format("tabs=CampaignMap,Garage,Shop active={}{}{}", name(currentTab), isOpening ? " opening" : "",
                     locked.empty() ? "" : " locked=" + locked);
}
