/*
 * Creates an SDL window and the render target that draws into it, and keeps the two together as
 * one object that can be moved but not copied. Open makes the window first, because the renderer
 * is built on it, and destroys it again when no renderer starts. After that Pump empties the event
 * queue and Present shows what was drawn.
 */
#include "desktop/Window.h"

#include "desktop/RendererChoice.h"

#include "engine/core/Log.h"

#include <cstring>

namespace desktop {

std::optional<Window> Window::Open(const WindowOptions& options) {
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.size.x, options.size.y,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    engine::Log::Error("window: cannot open one: {}", SDL_GetError());
    return std::nullopt;
  }
  RendererChoice choice = ChooseRenderer(CurrentRendererInputs(options.software));
  RasterTarget target = RasterTarget::ForWindow(window, choice.software);
  if (!target.ok()) {
    SDL_DestroyWindow(window);
    return std::nullopt;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(target.renderer(), &info);
  // SDL is asked what it really created, since the target may have fallen back; the logged reason
  // is then replaced.
  const bool software = info.name != nullptr && std::strcmp(info.name, "software") == 0;
  if (software != choice.software)
    choice.reason = software ? "the accelerated one could not start" : "the software one could not start here";
  engine::Log::Info("window: {} x {}, drawn by the {} renderer: {}", options.size.x, options.size.y,
                    info.name ? info.name : "unknown", choice.reason);
  return Window(window, std::move(target));
}

Window::Window(SDL_Window* window, RasterTarget target) : window_(window), target_(std::move(target)) {}

Window::Window(Window&& other) noexcept : window_(other.window_), target_(std::move(other.target_)) {
  // Both members are emptied so that the destructor of the moved-from object destroys nothing.
  other.window_ = nullptr;
  other.target_.reset();
}

Window::~Window() {
  target_.reset();  // the renderer goes before its window
  if (window_) SDL_DestroyWindow(window_);
}

engine::Vec2Int Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

void Window::Pump(InputBridge& bridge, const std::function<bool(const SDL_Event&)>& takeFirst) {
  SDL_Event event;
  // The size is read again for each event, so a resize counts for the events after it.
  while (SDL_PollEvent(&event))
    if (!takeFirst || !takeFirst(event)) bridge.Handle(event, size());
}

void Window::Present() { SDL_RenderPresent(target_->renderer()); }

}  // namespace desktop
