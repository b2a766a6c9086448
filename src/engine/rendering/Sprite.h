#pragma once
// A picture the game draws: its name, size in pixels, pivot and how many pixels make one world unit.
// Renderers share sprites through SpriteRef; an empty reference shows nothing.

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>

namespace engine {

struct Sprite {
  std::string name;
  Vec2 size{};                // pixels
  Vec2 pivot{0.5f, 0.5f};     // 0..1 across the picture, (0.5, 0.5) the centre
  float pixelsPerUnit = 100;  // pixels per world unit

  // Width and height in world units.
  Vec2 worldSize() const;
  // What the picture covers around its pivot, in its own unscaled space.
  Bounds bounds() const;

  static std::shared_ptr<const Sprite> Make(std::string name, Vec2 sizePixels, Vec2 pivot = {0.5f, 0.5f},
                                            float pixelsPerUnit = 100);
};

using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace engine
