#pragma once
// Something to draw on: an in-memory surface with SDL's software renderer (no display needed;
// screenshots and tests), or a window's renderer. Reads back what was drawn and writes it as PNG.

#include "engine/core/Math.h"

#include <SDL.h>

#include <filesystem>
#include <memory>

namespace desktop {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class RasterTarget {
 public:
  // A surface of this size drawn by the software renderer; check ok().
  static RasterTarget Surface(engine::Vec2Int size);
  // A window's renderer: accelerated with vertical sync, or the software one (each the other's
  // fallback).
  static RasterTarget ForWindow(SDL_Window* window, bool software);

  RasterTarget(RasterTarget&& other) noexcept;
  RasterTarget& operator=(RasterTarget&&) = delete;
  RasterTarget(const RasterTarget&) = delete;
  ~RasterTarget();

  bool ok() const { return renderer_ != nullptr; }
  SDL_Renderer* renderer() const { return renderer_; }
  engine::Vec2Int size() const;

  // What was drawn, as 32-bit ARGB pixels.
  SurfacePtr Capture() const;
  // Writes what was drawn as a PNG; false (logged) on failure.
  bool SavePng(const std::filesystem::path& file) const;

 private:
  RasterTarget() = default;
  SDL_Surface* surface_ = nullptr;  // owned when drawing off screen
  SDL_Renderer* renderer_ = nullptr;
};

// Writes a surface as PNG; false (logged) on failure.
bool SavePng(SDL_Surface* surface, const std::filesystem::path& file);
// Reads a PNG as 32-bit ARGB pixels; empty when it cannot be read.
SurfacePtr LoadPng(const std::filesystem::path& file);

}  // namespace desktop
