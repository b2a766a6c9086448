#pragma once
// The screens of the timed rewards: the daily wheel with its prize view, the free-coin tile, the
// coin-ad button and the templates of Popup_CoinAd and Popup_DailyRewards. Each builder keeps its
// layout in the named values at the top of TimedRewardsScreens.cpp.

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class CoinAdUI;
class DailySpin;
class FreeCoinIn8Hours;

namespace engine {
class Assets;
}

namespace TimedRewardsScreens {

// Registers the popups' templates under their class names.
void Register(engine::Assets& assets);
// Installs the menu's daily-rewards link, when none is: the popup opens and is set up.
void InstallLinks();

// The daily wheel: a holder below `parent` that keeps the wheel (ticking while the menu lives),
// the wheel's screen (hidden, returned in `panel`) and its prize view.
DailySpin& BuildDailySpin(engine::Engine& engine, engine::Object& parent, engine::ObjectHandle& panel);
// The free-coin tile in `rect` of `parent`, for the shop's list.
FreeCoinIn8Hours& BuildFreeCoinTile(engine::Engine& engine, engine::Object& parent, engine::Rect rect);
// The coin-ad button in `rect` of `parent`; its coin flies to `coinTarget`.
CoinAdUI& BuildCoinAdButton(engine::Engine& engine, engine::Object& parent, engine::Rect rect, engine::ObjectHandle coinTarget);

}  // namespace TimedRewardsScreens
