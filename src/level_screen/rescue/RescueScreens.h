#pragma once
// The level screen's rescue offers, built into the level's interface canvas: the out-of-moves
// panel (NoMoreMovesPanel, hidden until the level screen shows it), the police-ad button with its
// panel (PoliceAdPanel), and the third-attempt popup's template (Popup_3thAttempt), opened at the
// level's start through the screen coordinator. Each builder keeps its layout in named values at
// the top of RescueScreens.cpp.

namespace engine {
class Assets;
class Engine;
class Object;
}  // namespace engine

class GameUiManager;

namespace RescueScreens {

// Registers the third-attempt popup's template.
void Register(engine::Assets& assets);
// The out-of-moves panel below `canvas`, hidden; answers its object.
engine::Object& BuildNoMoreMovesPanel(engine::Engine& e, engine::Object& canvas);
// The police-ad button (the level screen's policeAdButtonAnimator) and its panel, and the
// third-attempt offer at the level's start.
void BuildInLevelOffers(engine::Engine& e, engine::Object& canvas, GameUiManager& ui);

}  // namespace RescueScreens
