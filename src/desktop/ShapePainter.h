#pragma once
// Paints a sprite key's procedural shape (SpriteLook) into a picture of straight-alpha ARGB
// pixels, row by row from the top. Shapes are drawn for a front pointing up and turned to the
// look's facing. Every edge is anti-aliased: each part is a signed distance in pixels, and a pixel
// takes the part's colour by how much of it the part covers. Lengths scale with the picture's
// shorter side, so corners stay round on a long panel. No SDL here: the sprite sheet turns the
// pixels into a texture.

#include "desktop/SpriteRules.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace desktop {

class ShapePainter {
 public:
  static constexpr int kSize = 128;

  // The picture of a look, `size` pixels (the shape scales with it, so a picture painted at the
  // size it is drawn needs no scaling); labels are left to the caller (they need a font).
  static std::vector<uint32_t> Paint(const SpriteLook& look, engine::Vec2Int size = {kSize, kSize});

  // ARGB of a colour (straight alpha).
  static uint32_t Pack(engine::Color c);
  static engine::Color Unpack(uint32_t argb);

 private:
  ShapePainter(int facing, engine::Vec2Int size);

  // A distance from a point of the shape's frame (pixels) to an edge: below 0 inside.
  using Distance = std::function<float(engine::Vec2 p)>;
  // How a covered pixel is coloured: from `front` at the frame's row `from` to `back` at `to`,
  // or in bands of `stripes` between them.
  struct Colouring {
    engine::Color front, back;
    float from = 0, to = 1;
    const std::vector<engine::Color>* stripes = nullptr;
    bool cut = false;  // clears instead of painting
  };

  // Lays the colouring over every pixel, by how much of it lies inside, within `bounds` of the frame.
  void Cover(const Colouring& colouring, engine::Rect bounds, const Distance& distance);
  // A part of a drawing (coordinates in the frame's unit square).
  void PaintPart(const PaintedPart& painted, bool mirrored);

  // The painter's own shapes, in the picture's unit square (stretched over it).
  void Rect(engine::Color c, float u0, float v0, float u1, float v1);
  void RoundRect(engine::Color c, float u0, float v0, float u1, float v1, float radius);
  void Circle(engine::Color c, float cu, float cv, float r);
  void Ring(engine::Color c, float cu, float cv, float r0, float r1);
  void Triangle(engine::Color c, engine::Vec2 a, engine::Vec2 b, engine::Vec2 p);
  void Draw(const SpriteLook& look);

  // Unit-square coordinates to frame pixels, and lengths.
  engine::Vec2 At(engine::Vec2 unit) const { return {origin_.x + unit.x * span_.x, origin_.y + unit.y * span_.y}; }
  float Length(float unit) const { return unit * side_; }

  int facing_;
  engine::Vec2Int size_;   // the picture
  engine::Vec2 frame_;     // the picture turned to the shape's front (width and height swapped sideways)
  engine::Vec2 origin_, span_;
  float side_ = 1;
  std::vector<uint32_t> pixels_;
};

}  // namespace desktop
