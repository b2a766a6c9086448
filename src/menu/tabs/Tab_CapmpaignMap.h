#pragma once
// The campaign-map tab. It slides up into place; opened by the slide while the open level is 4,
// it asks for level 4's popup, which leads into the map's tutorial.

#include "menu/tabs/TabState.h"

class Tab_CapmpaignMap : public TabState {
 public:
  static constexpr int slidingOrder = 7, openOrder = 2, closedOrder = 1;
  static constexpr int sideSlidingOrder = 8, sideOpenOrder = 3, sideClosedOrder = 0;
  static constexpr int tutorialOpenLevel = 4;
  // How far below its place the root starts its slide, as a share of the screen height.
  static constexpr float slideStartBelow = 0.5f;

  engine::Handle<engine::Canvas> campaignMapSideBtnsCanvas;

  void TabOpen(TabHandler& tabHandler, std::function<void()> onOpen, bool switchAnimation) override;
  void TabClose(TabHandler& tabHandler, bool switchAnimation) override;
  Ulvren::Tabs kind() const override { return Ulvren::Tabs::CampaignMap; }

 private:
  void SetSideButtons(int order, bool enabled);
};
