#pragma once
// The developer's overlay of a debug build: Dear ImGui drawn over the game, showing what the
// engine's immediate-mode layer holds (the developer tool) and the in-game log viewer. F12 shows
// and hides the overlay, F11 the log viewer. While the overlay is shown and the pointer is over
// one of its panels, the mouse does not reach the game.
//
// In a window it uses ImGui's SDL2 back end for input; off screen (tests, pictures) it takes the
// mouse events it is given itself.

#include "engine/core/Math.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
class LogViewer;
}

namespace desktop {

class ImGuiOverlay {
 public:
  // `window` may be null (off screen). The renderer must outlive the overlay.
  ImGuiOverlay(SDL_Window* window, SDL_Renderer* renderer);
  ~ImGuiOverlay();
  ImGuiOverlay(const ImGuiOverlay&) = delete;
  ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;

  // True when the overlay takes the event (the game should not see it).
  bool Handle(const SDL_Event& event);
  // Draws the overlay over what the renderer holds (before it is presented).
  void Draw(engine::Engine& game);

  bool shown = false;

 private:
  class Ui;
  void NewFrame();
  bool laidOut_ = false;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::shared_ptr<engine::LogViewer> logViewer_;
  std::unique_ptr<Ui> ui_;
};

}  // namespace desktop
