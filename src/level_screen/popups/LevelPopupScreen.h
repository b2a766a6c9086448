#pragma once
// The template of the level popup, Popup_LevelData, registered under its class name for the
// screen coordinator of both scenes; its layout is in named values at the top of the builder.

#include "foundation/data/LevelData.h"

#include <string>

namespace engine {
class Assets;
}

namespace LevelPopupScreen {

// Registers the popup's template and the pictures of the objective kinds.
void Register(engine::Assets& assets);

// The picture of an objective kind ("ObjectiveIcon_Ice"): the popup's and the level's counters'.
std::string ObjectiveIcon(Ulvren::LevelData::Objective kind);
// Registers the picture of every objective kind (keys already taken are left alone).
void RegisterObjectiveIcons(engine::Assets& assets);

}  // namespace LevelPopupScreen
