/*
 * Converts a sprite's pixel size to world units and places its box around the pivot.
 */
#include "engine/rendering/Sprite.h"

namespace engine {

Vec2 Sprite::worldSize() const {
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;
  return size / ppu;
}

Bounds Sprite::bounds() const {
  Vec2 w = worldSize();
  // With 200 x 100 pixels at 100 per unit and pivot (0, 0), the centre is (1, 0.5).
  Vec2 c{(0.5f - pivot.x) * w.x, (0.5f - pivot.y) * w.y};
  return Bounds(Vec3(c), Vec3(w.x / 2, w.y / 2, 0));
}

std::shared_ptr<const Sprite> Sprite::Make(std::string name, Vec2 sizePixels, Vec2 pivot, float pixelsPerUnit) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->size = sizePixels;
  s->pivot = pivot;
  s->pixelsPerUnit = pixelsPerUnit;
  return s;
}

}  // namespace engine
