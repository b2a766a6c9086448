#pragma once
// The template of the level popup, Popup_LevelData, registered under its class name for the
// screen coordinator of both scenes; its layout is in named values at the top of the builder.

namespace engine {
class Assets;
}

namespace LevelPopupScreen {

void Register(engine::Assets& assets);

}  // namespace LevelPopupScreen
