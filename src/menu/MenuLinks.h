#pragma once
// What the menu shell asks of the menu's other screens, in one place: the menu tutorial, the
// garage story, the level popup, the win-streak, daily-rewards and Lucky Bonus screens, the shop
// and the daily wheel. Each of those installs its part when it is built; until then the shell
// logs that the screen is not there and goes on, except for the level popup, whose place is
// taken by a plain start of the level (a heart is spent, the level scene loads), so that a level
// can be played from the menu.
//
//   MenuLinks::Get().openLevelPopup = [](int index) { ...OpenPopup<Popup_LevelData>()->Setup(...); };
//
// Tests install their own and call MenuLinks::Reset() afterwards.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/time/DateTime.h"

#include <functional>

struct MenuLinks {
  // The menu tutorial: true when an entry for the level (index + 1) is pending; then its set-up.
  std::function<bool(int index)> tutorialPendingFor;
  std::function<void(int index)> setupTutorial;
  // The level popup of a level index.
  std::function<void(int index)> openLevelPopup;
  // The garage story's stage, loaded on the garage tab's first opening of a menu visit.
  std::function<void()> loadGarageStage;
  // The shop panel's set-up, run whenever the shop tab opens.
  std::function<void()> setUpShop;
  // The entry popups.
  std::function<void()> openWinStreakIntro;
  std::function<void(engine::DateTime lastDay, engine::DateTime today)> openDailyRewards;
  std::function<void()> openLuckyBonus;
  std::function<void(const bus::SpriteRef& reward)> openSpecialShopItem;
  // The daily wheel, when its pickup arrives: shown in its ad state with its slots filled.
  std::function<void()> showDailySpin;

  static MenuLinks& Get();
  static void Reset();

  // The plain start of a level that stands in for the level popup while it is not installed.
  static void StartLevelDirectly(int index);
};
