#pragma once
// Turns SDL's events into the engine's input: the left mouse button is a touch (the mouse's
// finger), right and middle are the engine's buttons 1 and 2, touch-screen fingers are touches,
// Escape, Backspace and the Android back key are the back key, Return, Space, Tab and the arrows
// their keys. Closing the window quits through the engine's quit notice; losing focus forgets
// every touch and pauses the game, getting it back resumes it. Positions go through
// WindowToScreen; nothing on the letterbox bars becomes a touch.

#include "engine/core/Math.h"
#include "engine/input/Input.h"

#include <SDL.h>

#include <optional>

namespace desktop {

class InputBridge {
 public:
  explicit InputBridge(engine::Input& input) : input_(input) {}

  // One event of a window of `windowSize` (window coordinates).
  void Handle(const SDL_Event& event, engine::Vec2Int windowSize);

  // The engine's key for an SDL key, if it has one.
  static std::optional<engine::Key> KeyOf(SDL_Keycode key);
  // The engine's mouse button for an SDL button, if it has one.
  static std::optional<int> ButtonOf(Uint8 sdlButton);

 private:
  engine::Input& input_;
  int buttonsDown_ = 0;  // SDL buttons held, as bits
};

}  // namespace desktop
