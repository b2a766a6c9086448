#pragma once
// Paints a sprite key's procedural shape (SpriteLook) into a square picture of straight-alpha
// ARGB pixels, row by row from the top. Shapes are drawn for a front pointing up and turned to the
// look's facing. No SDL here: the sprite sheet turns the pixels into a texture.

#include "desktop/SpriteRules.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace desktop {

class ShapePainter {
 public:
  static constexpr int kSize = 128;

  // The picture of a look, `size` pixels square (the shape scales with it, so a picture painted
  // at the size it is drawn needs no scaling); labels are left to the caller (they need a font).
  static std::vector<uint32_t> Paint(const SpriteLook& look, engine::Vec2Int size = {kSize, kSize});

  // ARGB of a colour (straight alpha).
  static uint32_t Pack(engine::Color c);
  static engine::Color Unpack(uint32_t argb);

 private:
  ShapePainter(int facing, engine::Vec2Int size)
      : facing_(facing), size_(size), pixels_(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), 0) {}

  // Lays `colour` over every pixel whose centre, in the shape's own square (u across, v from the
  // front at 0 to the back at 1), passes `inside`.
  void Fill(engine::Color colour, const std::function<bool(float u, float v)>& inside);
  void Rect(engine::Color c, float u0, float v0, float u1, float v1);
  void RoundRect(engine::Color c, float u0, float v0, float u1, float v1, float radius);
  void Circle(engine::Color c, float cu, float cv, float r);
  void Ring(engine::Color c, float cu, float cv, float r0, float r1);
  void Triangle(engine::Color c, engine::Vec2 a, engine::Vec2 b, engine::Vec2 p);

  void Draw(const SpriteLook& look);

  int facing_;
  engine::Vec2Int size_;
  std::vector<uint32_t> pixels_;
};

}  // namespace desktop
