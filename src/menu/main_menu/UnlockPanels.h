#pragma once
// The unlock panels: one screen for each thing the campaign opens to the player (the Joker, the
// Clown, the Police car, the Tow truck, the garage). Each is a template of the asset service that
// MainMenuManager::ShowUnlockPanel builds at the scene root when the bus raises ShowUnlockPanel
// with its value; the menu tutorial's unlock steps raise it. Each shows its title, a picture of
// what opens and one line of text. A panel is a root canvas of its own, over the tutorial's masks
// and under the coordinator's popups; its button and its close button take it away again, and
// the map does not pan while it shows.

#include "foundation/data/SharedEnums.h"

#include <array>

namespace engine {
class Assets;
}
class MainMenuManager;

namespace UnlockPanels {

struct Panel {
  Ulvren::LockedUiElements unlock;
  const char* templateKey;
  const char* titleKey;  // in the text table
  const char* picture;   // sprite of what opens
};

inline constexpr std::array<Panel, 5> kPanels{{
    {Ulvren::LockedUiElements::JokerBtn, "JokerUnlockPanel", "menu-tutorial-joker", "JokerCarIcon"},
    {Ulvren::LockedUiElements::ClownBtn, "ClownUnlockPanel", "menu-tutorial-clown", "ClownCarIcon"},
    {Ulvren::LockedUiElements::PoliceBtn, "PoliceUnlockPanel", "menu-tutorial-police", "PoliceCarIcon"},
    {Ulvren::LockedUiElements::TowTruckBtn, "TowtruckUnlockPanel", "menu-tutorial-towtruck", "TowTruckCarIcon"},
    {Ulvren::LockedUiElements::Garage, "GarageUnlockPanel", "menu-tutorial-garage", "GarageIcon"},
}};

// Registers the five templates and gives the menu's controller their keys.
void Install(engine::Assets& assets, MainMenuManager& menu);

}  // namespace UnlockPanels
