#pragma once
// The templates and pieces of the win-streak screens, each builder with its layout in named
// values at its top: the popups Popup_WinStreak and Popup_AreYouSure (registered under their
// class names for the screen coordinator), the main menu's badge, the three-step display the
// popups and the level popup share, and the six-cell bar of the level's win panel.

#include "menu/winstreak/WinStreakDisplay.h"
#include "menu/winstreak/WinStreakProgressBarManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {
class Assets;
}

namespace WinStreakScreens {

void Register(engine::Assets& assets);

// The badge in `parent` at `rect` (pixels from the parent's bottom-left corner).
void BuildBadge(engine::Engine& e, engine::Object& parent, engine::Rect rect);

// The three-step display in `parent` at `rect`: a slider with its three step markers and the
// reward label beside it.
struct ThreeStep {
  std::vector<WinStreakProgressData> sections;
  engine::Handle<engine::Slider> slider;
  engine::Handle<engine::Text> reward;
};
ThreeStep BuildThreeStep(engine::Engine& e, engine::Object& parent, engine::Rect rect);

// The six-cell bar with its two reward labels and the best record's line, in `parent` at `rect`.
engine::Handle<WinStreakProgressBarManager> BuildBar(engine::Engine& e, engine::Object& parent, engine::Rect rect);

}  // namespace WinStreakScreens
