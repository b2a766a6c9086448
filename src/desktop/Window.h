#pragma once
// The game's desktop window: portrait, resizable, titled with the game's name, drawn by an
// accelerated renderer with vertical sync, or the software one when asked or when no GPU is there
// to draw with (desktop/RendererChoice.h).

#include "desktop/InputBridge.h"
#include "desktop/RasterTarget.h"

#include "engine/core/Math.h"

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>

namespace desktop {

struct WindowOptions {
  std::string title = "Zurazor";
  engine::Vec2Int size{540, 960};
  bool software = false;  // --software: the software renderer whatever the machine has
};

class Window {
 public:
  // Opens the window; nothing (logged) when SDL cannot. Needs an SdlSession with video.
  static std::optional<Window> Open(const WindowOptions& options);

  Window(Window&& other) noexcept;
  Window& operator=(Window&&) = delete;
  ~Window();

  RasterTarget& target() { return *target_; }
  // The window's size in window coordinates (what mouse positions are measured in).
  engine::Vec2Int size() const;
  // Hands every waiting event to the bridge, except those `takeFirst` (when given) takes.
  void Pump(InputBridge& bridge, const std::function<bool(const SDL_Event&)>& takeFirst = {});
  SDL_Window* handle() const { return window_; }
  void Present();

 private:
  Window(SDL_Window* window, RasterTarget target);
  SDL_Window* window_ = nullptr;
  std::optional<RasterTarget> target_;
};

}  // namespace desktop
