#pragma once
// A scroll view: content larger than its viewport, moved by dragging. After a release the content
// glides on and slows down (inertia); at the ends it either stops hard (Clamped) or may be pulled
// past them and springs back (Elastic). The content is a child of the viewport (the view's own
// rectangle when no viewport is set) and moves by its anchored position.
//
// normalizedPosition: 0 shows the content's left or bottom end, 1 its right or top end.

#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"

namespace engine {

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component, public DragHandler {
 public:
  void SetContent(Handle<RectTransform> content) { content_ = std::move(content); }
  Handle<RectTransform> content() const { return content_; }
  void SetViewport(Handle<RectTransform> viewport) { viewport_ = std::move(viewport); }
  RectTransform& viewRect() const;

  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }
  MovementType movementType() const { return movementType_; }
  void SetMovementType(MovementType t) { movementType_ = t; }
  // Seconds the elastic spring takes to bring the content back inside.
  float elasticity() const { return elasticity_; }
  void SetElasticity(float seconds) { elasticity_ = seconds; }
  bool inertia() const { return inertia_; }
  void SetInertia(bool on) { inertia_ = on; }
  // The share of the glide speed kept after one second.
  float decelerationRate() const { return decelerationRate_; }
  void SetDecelerationRate(float rate) { decelerationRate_ = Clamp01(rate); }

  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 position);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x) { SetNormalizedAxis(0, x); }
  void SetVerticalNormalizedPosition(float y) { SetNormalizedAxis(1, y); }

  // Moves the content, at once and within its limits, so that `child` (any object inside the
  // content) sits as near the middle of the viewport as the limits allow. Stops any glide.
  void ScrollTo(const RectTransform& child);

  // How far the content lies past its limits (0, 0 when inside): adding it brings it back.
  Vec2 OutOfBounds() const;

  Signal<Vec2>& onValueChanged() { return onValueChanged_; }

  void OnInitializePotentialDrag(const PointerEvent& e) override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  struct Bounds {
    Vec2 min, max;
    Vec2 size() const { return max - min; }
  };
  Bounds ViewBounds() const;
  Bounds ContentBounds() const;
  Vec2 Offset(Vec2 delta) const;
  Vec2 ContentPosition() const;
  void SetContentPosition(Vec2 p);
  void SetNormalizedAxis(int axis, float value);
  Vec2 ViewLocal(Vec2 screenPoint) const;

  Handle<RectTransform> content_;
  Handle<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  MovementType movementType_ = MovementType::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;

  Vec2 velocity_;
  bool dragging_ = false;
  Vec2 pointerStart_;
  Vec2 contentStart_;
  Vec2 previousPosition_;
  Signal<Vec2> onValueChanged_;
};

}  // namespace engine
