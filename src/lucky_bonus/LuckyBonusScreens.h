#pragma once
// The Lucky Bonus screens of the menu: the panel's template (registered with the asset service
// under "Panel_LuckyBonus"), the menu's Lucky Bonus button with the tile library, and the menu's
// link to the panel. Every position, size and colour is a named value at the top of the .cpp
// (the 1080 × 1920 portrait screen, measured from the bottom-left corner).

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/scene/Assets.h"

namespace LuckyBonusScreens {

// Registers the panel's template (once per asset service).
void Register(engine::Assets& assets);
// Adds the menu's Lucky Bonus button under `parent`, the tile library, and installs the menu's
// link that opens the panel (unless one is installed already).
void AddToMenu(engine::Engine& engine, engine::Object& parent);

}  // namespace LuckyBonusScreens
