/*
 * Works out where a renderer shows and how it sorts against others. The base box is a single point
 * at the object's position, which subclasses widen by overriding bounds and Covers. IsDrawnAt
 * combines visibility, the virtual Covers and a fresh search of the scene's masks, while ordering
 * is left to SortingLayers.
 */
#include "engine/rendering/Renderer.h"

#include "engine/core/Engine.h"
#include "engine/rendering/SortingLayers.h"
#include "engine/rendering/SpriteMask.h"

#include <fmt/format.h>

namespace engine {

const char* ToString(SpriteMaskInteraction interaction) {
  switch (interaction) {
    case SpriteMaskInteraction::None: return "None";
    case SpriteMaskInteraction::VisibleInsideMask: return "VisibleInsideMask";
    case SpriteMaskInteraction::VisibleOutsideMask: return "VisibleOutsideMask";
  }
  return "None";
}

Bounds Renderer::bounds() const { return Bounds(transform().position(), Vec3::zero()); }

bool Renderer::Covers(Vec2 worldPoint) const { return bounds().Contains2D(worldPoint); }

bool Renderer::IsDrawnAt(Vec2 worldPoint) const {
  if (!isVisible() || !Covers(worldPoint)) return false;
  if (maskInteraction_ == SpriteMaskInteraction::None) return true;
  // Masks add up: one active mask that affects this renderer and covers the point is enough. When
  // none does, VisibleInsideMask hides the point and VisibleOutsideMask shows it.
  bool insideMask = false;
  for (SpriteMask* mask : engine().FindObjectsOfType<SpriteMask>())
    if (mask->isActiveAndEnabled() && mask->Affects(*this) && mask->Covers(worldPoint)) {
      insideMask = true;
      break;
    }
  return maskInteraction_ == SpriteMaskInteraction::VisibleInsideMask ? insideMask : !insideMask;
}

bool Renderer::DrawsBehind(const Renderer& other) const {
  return SortingLayers::Compare(sortingLayerName_, sortingOrder_, other.sortingLayerName_, other.sortingOrder_) < 0;
}

std::string Renderer::DescribeSorting() const {
  std::string s = fmt::format("layer={} order={}", sortingLayerName_, sortingOrder_);
  if (maskInteraction_ != SpriteMaskInteraction::None) s += fmt::format(" mask={}", ToString(maskInteraction_));
  if (!isVisible()) s += " hidden";
  return s;
}

std::string Renderer::Describe() const { return DescribeSorting(); }

}  // namespace engine
