#pragma once
// The shop tab: it slides in from the right over everything else and is set up afresh at every
// opening; while it is open the map ignores drags (scroll blocker 121).

#include "menu/tabs/TabState.h"

class Tab_Shop : public TabState {
 public:
  static constexpr int slidingOrder = 9, openOrder = 4, closedOrder = 1;
  static constexpr int scrollBlockerId = 121;

  void TabOpen(TabHandler& tabHandler, std::function<void()> onOpen, bool switchAnimation) override;
  void TabClose(TabHandler& tabHandler, bool switchAnimation) override;
  Ulvren::Tabs kind() const override { return Ulvren::Tabs::Shop; }
};
