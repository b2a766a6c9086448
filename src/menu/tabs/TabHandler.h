#pragma once
// The menu's three tabs (campaign map, garage, shop) and the tab bar under them: switches tabs
// with a short slide, locks and unlocks the tab buttons for the onboarding, shows the pointing
// hand on the map button and answers which tab is active (OnGetActiveTab).
//
// Requests come through the bus (OnOpenTab, OnLockTabs, OnUnlockTabs, OnShowHandOnTabs,
// OnHideHandOnTabs) and from the tab buttons (OnTabClick with 1 shop, 2 map, 3 garage). One switch
// runs at a time: a request for the current tab, a locked tab, a tab still closing, or any
// request while a tab is opening is refused without its callback. The new tab opens before the
// old one closes, so both are drawn during the slide, the new one on top.
//
// One per menu scene; the builder sets the fields below and the tabs are built when it wakes.

#include "menu/tabs/Tab_CapmpaignMap.h"
#include "menu/tabs/Tab_Garage.h"
#include "menu/tabs/Tab_Shop.h"

#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"

#include <functional>
#include <memory>

class TabHandler : public engine::Component {
 public:
  // A tab button and its parts.
  struct TabButton {
    engine::ObjectHandle rect;  // the button's rectangle, whose height shows the selection
    engine::ObjectHandle icon;
    engine::Handle<engine::Button> button;
    engine::ObjectHandle lock;  // the lock picture
    engine::Handle<engine::Animator> lockAnimator;
  };
  // What one tab is built from.
  struct TabParts {
    engine::Handle<engine::Canvas> canvas;
    engine::Handle<engine::CanvasGroup> canvasGroup;
    engine::ObjectHandle root;
  };

  // ---- set by the scene
  TabParts campaignMapParts, garageParts, shopParts;
  engine::Handle<engine::Canvas> campaignMapSideBtnsCanvas;
  TabButton campaignMapButton, garageButton, shopButton;
  engine::ObjectHandle campaignMapButtonHand;
  engine::ObjectHandle playButton;
  engine::ObjectHandle leftCornerOfScreen, rightCornerOfScreen, centerOfScreen, topOfScreen;

  // ---- state
  std::unique_ptr<Tab_Garage> tab_Garage;
  std::unique_ptr<Tab_CapmpaignMap> tab_CapmpaignMap;
  std::unique_ptr<Tab_Shop> tab_Shop;
  TabState* currentTab = nullptr;
  bool isOpening = false;
  float screenWith = 0;
  float screenHeight = 0;

  // The tab of a value of Tabs: only Shop, CampaignMap and Garage have one.
  TabState* TabOf(Ulvren::Tabs tab) const;

  // ---- bus handlers
  void OnTabClick(Ulvren::Tabs tab, const bus::Callback& onComplete, bool switchAnimation);
  TabState* GetActiveTab();
  void LockTabs(Ulvren::Tabs tabs);
  void UnlockTabs(Ulvren::Tabs tabs);
  void ShowHandOnTabs(Ulvren::Tabs tabs);
  void HideHandOnTabs(Ulvren::Tabs tabs);
  // ---- the tab buttons: 1 shop, 2 campaign map, 3 garage
  void OnTabClick(int tabNumber);

  // Opens `tabState` and closes the current one; false when the request is refused.
  bool OpenTab(TabState* tabState, std::function<void()> onOpened, bool switchAnimation);

  // ---- for the tabs
  // Runs `action` one frame later, or `seconds` later, while the handler lives.
  void FrameDelay(std::function<void()> action);
  void After(float seconds, std::function<void()> action);

  std::string Describe() const override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SetLock(Ulvren::Tabs tabs, bool locked);
  void SetButtonLock(TabButton& parts, TabState& tab, bool locked);
};
