#pragma once
// Placement of an interface object inside its parent's rectangle: anchors, pivot, anchored
// position and size delta.
//
// The anchors are fractions of the parent's rectangle; the object's size is the anchored span
// plus sizeDelta; anchoredPosition is where its pivot sits relative to the anchor point. The
// object's Transform stays the truth for its place on screen: the pivot is at the Transform's
// local position, so a tween of the Transform moves the widget, and a resized parent moves it
// back to its anchors. Under a screen-space canvas, world positions are screen pixels.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <array>

namespace engine {

class RectTransform : public Component {
 public:
  // The object's placement component, added when it has none.
  static RectTransform& Of(Object& object);

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 anchoredPosition() const;

  void SetAnchorMin(Vec2 v) { Sync(); anchorMin_ = v; }
  void SetAnchorMax(Vec2 v) { Sync(); anchorMax_ = v; }
  void SetAnchors(Vec2 min, Vec2 max) { Sync(); anchorMin_ = min; anchorMax_ = max; }
  void SetPivot(Vec2 v) { Sync(); pivot_ = v; }
  void SetSizeDelta(Vec2 v) { sizeDelta_ = v; }
  void SetAnchoredPosition(Vec2 p);
  // Sets sizeDelta so that the rectangle has this size.
  void SetSize(Vec2 size);
  // Fills the parent: anchors at its corners, no size delta, no offset.
  void StretchToParent();

  // The size and the rectangle in the object's own space (the pivot at the origin).
  Vec2 size() const;
  Rect rect() const;
  // The four corners in world space (bottom left, top left, top right, bottom right).
  std::array<Vec2, 4> GetWorldCorners() const;
  // The axis-aligned box around the world corners (screen pixels under a screen-space canvas).
  Rect worldRect() const;
  // True when the world point lies inside the rectangle (rotation and scale respected; a rectangle
  // scaled to nothing contains nothing).
  bool Contains(Vec2 worldPoint) const;

  // The parent's rectangle in the parent's space (an empty one at its origin when the parent has
  // no RectTransform).
  Rect parentRect() const;

  // Brings this object's Transform in line with its anchors (parents first).
  void Sync() const;

 private:
  Vec2 AnchorReference() const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  mutable Vec2 anchored_{};
  // The local position this component last wrote: any other is a move made from outside (a
  // position set before the component came counts too) and becomes the anchored position.
  mutable Vec2 written_{};
};

}  // namespace engine
