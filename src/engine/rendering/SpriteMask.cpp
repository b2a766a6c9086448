/*
 * Answers the two questions a renderer asks of a mask: whether its sorting is in range, and
 * whether a world point lies on the mask's sprite.
 */
#include "engine/rendering/SpriteMask.h"

#include "engine/rendering/Renderer.h"
#include "engine/rendering/SortingLayers.h"

#include <fmt/format.h>

namespace engine {

bool SpriteMask::Affects(const std::string& layer, int order) const {
  if (!customRange_) return true;
  // With both ends in one layer, back 0 and front 5 take in orders 1 to 5; equal ends take in
  // nothing.
  return SortingLayers::Compare(layer, order, backLayer_, backOrder_) > 0 &&
         SortingLayers::Compare(layer, order, frontLayer_, frontOrder_) <= 0;
}

bool SpriteMask::Affects(const Renderer& renderer) const {
  return Affects(renderer.sortingLayerName(), renderer.sortingOrder());
}

bool SpriteMask::Covers(Vec2 worldPoint) const {
  if (!sprite_) return false;
  // Using the mask's own z leaves no depth offset that a tilt could turn into a sideways shift.
  Vec3 local = transform().InverseTransformPoint(Vec3(worldPoint.x, worldPoint.y, transform().position().z));
  return sprite_->bounds().Contains2D(local.xy());
}

std::string SpriteMask::Describe() const {
  std::string s = fmt::format("sprite={}", sprite_ ? sprite_->name : "none");
  if (customRange_)
    s += fmt::format(" range=({} {})..({} {})", backLayer_, backOrder_, frontLayer_, frontOrder_);
  if (!isActiveAndEnabled()) s += " off";
  return s;
}

}  // namespace engine
