#include "desktop/RasterTarget.h"

#include "engine/core/Log.h"

#include <SDL_image.h>

namespace desktop {

RasterTarget RasterTarget::Surface(engine::Vec2Int size) {
  RasterTarget t;
  t.surface_ = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!t.surface_) {
    engine::Log::Error("picture: no surface of {} x {}: {}", size.x, size.y, SDL_GetError());
    return t;
  }
  t.renderer_ = SDL_CreateSoftwareRenderer(t.surface_);
  if (!t.renderer_) engine::Log::Error("picture: no software renderer: {}", SDL_GetError());
  return t;
}

RasterTarget RasterTarget::ForWindow(SDL_Window* window, bool software) {
  RasterTarget t;
  auto accelerated = [&] {
    t.renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  };
  if (!software) accelerated();
  if (!t.renderer_) {
    // The window's own pixels, not a texture of an OpenGL context: software drawing loads no GL
    // driver (under a virtual display that driver is itself a software one, and a heavy one).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    t.renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  // A video driver without window pixels of its own (such as SDL2's Wayland one) can draw only
  // through OpenGL: a window drawn that way is better than none.
  if (!t.renderer_ && software) accelerated();
  if (!t.renderer_) engine::Log::Error("window: no renderer: {}", SDL_GetError());
  return t;
}

RasterTarget::RasterTarget(RasterTarget&& other) noexcept : surface_(other.surface_), renderer_(other.renderer_) {
  other.surface_ = nullptr;
  other.renderer_ = nullptr;
}

RasterTarget::~RasterTarget() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

engine::Vec2Int RasterTarget::size() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {w, h};
}

SurfacePtr RasterTarget::Capture() const {
  const engine::Vec2Int s = size();
  if (!renderer_ || s.x <= 0 || s.y <= 0) return nullptr;
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, s.x, s.y, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) != 0) {
    engine::Log::Error("picture: cannot read the pixels back: {}", SDL_GetError());
    return nullptr;
  }
  return out;
}

bool RasterTarget::SavePng(const std::filesystem::path& file) const {
  SurfacePtr pixels = Capture();
  return pixels && desktop::SavePng(pixels.get(), file);
}

bool SavePng(SDL_Surface* surface, const std::filesystem::path& file) {
  if (IMG_SavePNG(surface, file.string().c_str()) != 0) {
    engine::Log::Error("picture: cannot write '{}': {}", file.string(), IMG_GetError());
    return false;
  }
  return true;
}

SurfacePtr LoadPng(const std::filesystem::path& file) {
  SurfacePtr read(IMG_Load(file.string().c_str()));
  if (!read) return nullptr;
  return SurfacePtr(SDL_ConvertSurfaceFormat(read.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

}  // namespace desktop
