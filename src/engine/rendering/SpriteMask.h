#pragma once
// Clips renderers to the outline of its sprite (a rectangle here). With a custom range it acts only
// on renderers whose sorting lies above the back value and up to and including the front value;
// without one it acts on every renderer that asks for masking.

#include "engine/core/Component.h"
#include "engine/rendering/Sprite.h"

#include <string>

namespace engine {

class Renderer;

class SpriteMask : public Component {
 public:
  const SpriteRef& sprite() const { return sprite_; }
  void SetSprite(SpriteRef sprite) { sprite_ = std::move(sprite); }

  bool isCustomRangeActive() const { return customRange_; }
  void SetCustomRangeActive(bool active) { customRange_ = active; }
  const std::string& frontSortingLayerName() const { return frontLayer_; }
  void SetFrontSortingLayerName(std::string name) { frontLayer_ = std::move(name); }
  int frontSortingOrder() const { return frontOrder_; }
  void SetFrontSortingOrder(int order) { frontOrder_ = order; }
  const std::string& backSortingLayerName() const { return backLayer_; }
  void SetBackSortingLayerName(std::string name) { backLayer_ = std::move(name); }
  int backSortingOrder() const { return backOrder_; }
  void SetBackSortingOrder(int order) { backOrder_ = order; }

  float alphaCutoff() const { return alphaCutoff_; }
  void SetAlphaCutoff(float cutoff) { alphaCutoff_ = cutoff; }

  // Whether a renderer at this sorting is clipped by the mask.
  bool Affects(const std::string& layer, int order) const;
  bool Affects(const Renderer& renderer) const;
  // True when the world point lies on the mask's sprite.
  bool Covers(Vec2 worldPoint) const;

  std::string Describe() const override;

 private:
  SpriteRef sprite_;
  bool customRange_ = false;
  std::string frontLayer_ = "Default";
  int frontOrder_ = 0;
  std::string backLayer_ = "Default";
  int backOrder_ = 0;
  float alphaCutoff_ = 0.2f;
};

}  // namespace engine
