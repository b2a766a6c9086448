#pragma once
// Shows one sprite, tinted, possibly mirrored, at its object's placement.

#include "engine/rendering/Renderer.h"
#include "engine/rendering/Sprite.h"

#include <array>

namespace engine {

enum class SpriteDrawMode { Simple, Sliced, Tiled };

class SpriteRenderer : public Renderer {
 public:
  const SpriteRef& sprite() const { return sprite_; }
  void SetSprite(SpriteRef sprite) { sprite_ = std::move(sprite); }
  // The sprite's name, or "" with none.
  std::string spriteName() const { return sprite_ ? sprite_->name : std::string(); }

  Color color() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  void SetAlpha(float alpha) { color_.a = alpha; }

  bool flipX() const { return flipX_; }
  void SetFlipX(bool flip) { flipX_ = flip; }
  bool flipY() const { return flipY_; }
  void SetFlipY(bool flip) { flipY_ = flip; }

  SpriteDrawMode drawMode() const { return drawMode_; }
  void SetDrawMode(SpriteDrawMode mode) { drawMode_ = mode; }
  // Size in world units before scaling: the sprite's own size when drawn Simple, else the size set.
  Vec2 size() const;
  void SetSize(Vec2 size) { size_ = size; }

  // The covered rectangle's corners in world space (bottom left, top left, top right, bottom right
  // of the unmirrored picture; rotation and scale applied). All four at the object's position
  // without a sprite.
  std::array<Vec2, 4> WorldCorners() const;

  Bounds bounds() const override;
  bool Covers(Vec2 worldPoint) const override;
  std::string Describe() const override;

 private:
  // The covered rectangle in the object's own unscaled space (flips applied).
  Bounds LocalBounds() const;

  SpriteRef sprite_;
  Color color_ = Color::white();
  bool flipX_ = false;
  bool flipY_ = false;
  SpriteDrawMode drawMode_ = SpriteDrawMode::Simple;
  Vec2 size_{};
};

}  // namespace engine
