#pragma once
// The templates of the menu's small screens, registered with the asset service under their class
// names so that the screen coordinator can open them: Popup_Settings, Popup_UpdateReward,
// Modal_NoInternet and Popup_WrenchFlow. Each builder keeps its layout in named values at its top.

namespace engine {
class Assets;
}

namespace MenuScreens {

void Register(engine::Assets& assets);

}  // namespace MenuScreens
