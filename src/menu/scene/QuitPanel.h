#pragma once
// The scene's quit panel, the confirmation the back key shows when it finds nothing else to do
// (NavigationController::quitPanel): a question, a quit button and a stay button that hides it.
// The menu and the level build it into their scene's panel with their own quit action. While it
// shows, the level takes no touches and the campaign map does not scroll.

#include <functional>

namespace engine {
class Engine;
}

namespace QuitPanel {

// Fills the quit panel of the scene's navigation controller, once; nothing without one.
void Build(engine::Engine& engine, std::function<void()> onQuit);

}  // namespace QuitPanel
