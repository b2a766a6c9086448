#pragma once
// What every visible component has: a sorting layer (by name) and order within it, how it meets
// sprite masks, and whether it is visible (enabled on an active object). Nothing is drawn yet: a
// window put on top later reads these values.

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"

#include <string>

namespace engine {

enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

const char* ToString(SpriteMaskInteraction interaction);

class Renderer : public Component {
 public:
  const std::string& sortingLayerName() const { return sortingLayerName_; }
  void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

  SpriteMaskInteraction maskInteraction() const { return maskInteraction_; }
  void SetMaskInteraction(SpriteMaskInteraction interaction) { maskInteraction_ = interaction; }

  // Enabled, awake and on an active object.
  bool isVisible() const { return isActiveAndEnabled(); }

  // World box of what it covers; a point at its position when it covers nothing.
  virtual Bounds bounds() const;
  // True when this world point lies on what it covers (before masks).
  virtual bool Covers(Vec2 worldPoint) const;
  // True when it would show at this world point: visible, covering it, and let through by the
  // sprite masks of the scene according to its mask interaction.
  bool IsDrawnAt(Vec2 worldPoint) const;

  // Draws behind `other` (sorting layer first, then order).
  bool DrawsBehind(const Renderer& other) const;

  std::string Describe() const override;

 protected:
  // "layer=... order=..." plus the mask interaction when set and "hidden" when not visible.
  std::string DescribeSorting() const;

 private:
  std::string sortingLayerName_ = "Default";
  int sortingOrder_ = 0;
  SpriteMaskInteraction maskInteraction_ = SpriteMaskInteraction::None;
};

}  // namespace engine
