#pragma once
// The garage tab: the story scene. It slides in from the left; its first opening in a menu visit
// loads the story's stage one frame later. While it is open the map ignores drags (scroll
// blocker 123) and the play button shows from open level 1 on.

#include "menu/tabs/TabState.h"

class Tab_Garage : public TabState {
 public:
  static constexpr int slidingOrder = 7, openOrder = 2, closedOrder = 1;
  static constexpr int scrollBlockerId = 123;

  bool firstTimeInGarage = true;

  void TabOpen(TabHandler& tabHandler, std::function<void()> onOpen, bool switchAnimation) override;
  void TabClose(TabHandler& tabHandler, bool switchAnimation) override;
  Ulvren::Tabs kind() const override { return Ulvren::Tabs::Garage; }

 private:
  static void LoadStage();
};
