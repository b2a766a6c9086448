/*
 * Moves a content rectangle under its viewport by drag, glide, spring or direct call. Pointer,
 * viewport and content corners are all taken into the viewport's local space, and Offset turns
 * them into the shift that brings the content back inside. Position changes end in
 * SetContentPosition, which keeps locked axes still and tells the listeners. Drag events only
 * place the content: LateUpdate measures its speed meanwhile and spends that speed once the drag
 * is over.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

namespace {

float& Axis(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Axis(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far the content is drawn when pulled `overStretch` past its end: less and less the further.
float RubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  float s = std::fabs(overStretch);
  // The result approaches viewSize as the pull grows and keeps the pull's sign. In a view of 100,
  // a pull of 100 gives (1 - 1 / 1.55) * 100, about 35.5.
  return (1 - 1 / (s * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}

// A critically damped spring from `current` towards `target`; `speed` carries over between calls.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  // A smoothing time of 0 would divide by zero in omega.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never past the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    speed = 0;
  }
  return out;
}

}  // namespace

void ScrollRect::Awake() {
  RectTransform::Of(gameObject());
  engine().Service<EventSystem>();
}

RectTransform& ScrollRect::viewRect() const {
  if (RectTransform* v = viewport_.Get()) return *v;
  return RectTransform::Of(gameObject());
}

Vec2 ScrollRect::ViewLocal(Vec2 screenPoint) const {
  return viewRect().transform().InverseTransformPoint(Vec3{screenPoint.x, screenPoint.y}).xy();
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
  Rect r = viewRect().rect();
  return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

// Without content this equals the view, so Offset finds nothing to correct.
ScrollRect::Bounds ScrollRect::ContentBounds() const {
  RectTransform* c = content_.Get();
  if (!c) return ViewBounds();
  const Transform& view = viewRect().transform();
  auto corners = c->GetWorldCorners();
  // The box starts from a real corner: starting from zero would stretch it to the origin.
  Bounds b{view.InverseTransformPoint(Vec3{corners[0].x, corners[0].y}).xy(), {}};
  b.max = b.min;
  for (auto& w : corners) {
    Vec2 p = view.InverseTransformPoint(Vec3{w.x, w.y}).xy();
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
  }
  // Content smaller than the view is treated as filling it, around its pivot: it cannot move.
  Bounds v = ViewBounds();
  Vec2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a) {
    float excess = Axis(v.size(), a) - Axis(b.size(), a);
    if (excess > 0) {
      // Content 60 wide in a view of 100 has an excess of 40; with its pivot at 0.5 each side
      // grows by 20.
      Axis(b.min, a) -= excess * Axis(pivot, a);
      Axis(b.max, a) += excess * (1 - Axis(pivot, a));
    }
  }
  return b;
}

// The shift still needed after the content has moved by `delta`. With the view at 0..100 and the
// content at -150..50, the high end falls short and the answer is +50. ContentBounds is at least
// as large as the view, so both ends cannot fall short at once. The 0.001 margin keeps rounding
// noise from counting as out of bounds.
Vec2 ScrollRect::Offset(Vec2 delta) const {
  Vec2 offset;
  if (movementType_ == MovementType::Unrestricted) return offset;
  Bounds v = ViewBounds(), c = ContentBounds();
  for (int a = 0; a < 2; ++a) {
    if ((a == 0 && !horizontal_) || (a == 1 && !vertical_)) continue;
    float lo = Axis(c.min, a) + Axis(delta, a), hi = Axis(c.max, a) + Axis(delta, a);
    if (lo > Axis(v.min, a) + 0.001f)
      Axis(offset, a) = Axis(v.min, a) - lo;
    else if (hi < Axis(v.max, a) - 0.001f)
      Axis(offset, a) = Axis(v.max, a) - hi;
  }
  return offset;
}

Vec2 ScrollRect::OutOfBounds() const { return Offset({}); }

Vec2 ScrollRect::ContentPosition() const {
  RectTransform* c = content_.Get();
  return c ? c->anchoredPosition() : Vec2{};
}

void ScrollRect::SetContentPosition(Vec2 p) {
  RectTransform* c = content_.Get();
  if (!c) return;
  Vec2 now = c->anchoredPosition();
  // Locked axes are put back before the comparison, so a move along a locked axis alone raises no
  // signal.
  if (!horizontal_) p.x = now.x;
  if (!vertical_) p.y = now.y;
  if (p == now) return;
  c->SetAnchoredPosition(p);
  onValueChanged_(normalizedPosition());
}

Vec2 ScrollRect::normalizedPosition() const {
  Bounds v = ViewBounds(), c = ContentBounds();
  Vec2 out;
  for (int a = 0; a < 2; ++a) {
    float range = Axis(c.size(), a) - Axis(v.size(), a);
    if (range <= 0.001f) {
      // With no room to scroll, dividing by the range would give wild values, so the answer is one
      // end or the other.
      Axis(out, a) = Axis(v.min, a) > Axis(c.min, a) ? 1.0f : 0.0f;
      continue;
    }
    Axis(out, a) = (Axis(v.min, a) - Axis(c.min, a)) / range;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
  SetNormalizedAxis(0, position.x);
  SetNormalizedAxis(1, position.y);
}

void ScrollRect::SetNormalizedAxis(int axis, float value) {
  Bounds v = ViewBounds(), c = ContentBounds();
  float range = Axis(c.size(), axis) - Axis(v.size(), axis);
  if (range <= 0.001f) return;
  // Example: view 0..100, content 200 wide, value 0.25. The range is 100, so the content's low
  // edge belongs at -25. A value outside 0..1 is not clamped here; LateUpdate brings elastic or
  // clamped content back.
  float wantMin = Axis(v.min, axis) - value * range;
  Vec2 p = ContentPosition();
  Axis(p, axis) += wantMin - Axis(c.min, axis);
  velocity_ = {};
  SetContentPosition(p);
}

void ScrollRect::ScrollTo(const RectTransform& child) {
  RectTransform* c = content_.Get();
  if (!c) return;
  Rect world = child.worldRect();
  Vec2 childCentre = ViewLocal(world.center());
  Bounds v = ViewBounds();
  Vec2 viewCentre = (v.min + v.max) / 2;
  Vec2 delta = viewCentre - childCentre;
  if (!horizontal_) delta.x = 0;
  if (!vertical_) delta.y = 0;
  // Stay within the limits even for an elastic or unrestricted view.
  MovementType kept = movementType_;
  // Offset gives zero for an unrestricted view, so the type is switched for this one calculation
  // and restored before SetContentPosition calls the listeners.
  if (movementType_ == MovementType::Unrestricted) movementType_ = MovementType::Clamped;
  Vec2 p = ContentPosition() + delta + Offset(delta);
  movementType_ = kept;
  velocity_ = {};
  dragging_ = false;
  SetContentPosition(p);
  // Keeps the jump out of the speed LateUpdate measures, should a drag begin before its next call.
  previousPosition_ = ContentPosition();
}

void ScrollRect::OnInitializePotentialDrag(const PointerEvent&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
  if (!isActiveAndEnabled() || !content_.IsValid()) return;
  dragging_ = true;
  pointerStart_ = ViewLocal(e.position);
  contentStart_ = ContentPosition();
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  if (!dragging_ || !isActiveAndEnabled()) return;
  Vec2 pointerDelta = ViewLocal(e.position) - pointerStart_;
  // Worked out from the start of the drag rather than step by step, so bringing the pointer back
  // brings the content back too.
  Vec2 p = contentStart_ + pointerDelta;
  Vec2 offset = Offset(p - ContentPosition());
  p += offset;
  // p now sits on the limit, and an elastic view gives part of the pull back. Pulled 100 past the
  // end in a view of 100, the offset is -100, RubberDelta returns about -35.5, and the content is
  // drawn 35.5 past the end.
  if (movementType_ == MovementType::Elastic) {
    Bounds v = ViewBounds();
    for (int a = 0; a < 2; ++a)
      if (Axis(offset, a) != 0) Axis(p, a) -= RubberDelta(Axis(offset, a), Axis(v.size(), a));
  }
  SetContentPosition(p);
}

void ScrollRect::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::LateUpdate() {
  if (!content_.IsValid()) return;
  // Unscaled time keeps the view moving when game time is slowed or stopped.
  const float dt = engine().time().unscaledDeltaTime;
  if (dt <= 0) return;
  Vec2 offset = Offset({});
  if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
    Vec2 p = ContentPosition();
    for (int a = 0; a < 2; ++a) {
      float& v = Axis(velocity_, a);
      if (movementType_ == MovementType::Elastic && Axis(offset, a) != 0) {
        float here = Axis(p, a);
        float target = here + Axis(offset, a);
        float next = SmoothDamp(here, target, v, elasticity_, dt);
        if (std::fabs(target - next) < 0.01f) {  // close enough: rest exactly on the limit
          next = target;
          v = 0;
        }
        if (std::fabs(v) < 1) v = 0;
        Axis(p, a) = next;
      } else if (inertia_) {
        // The power makes the slowdown independent of frame rate: at a rate of 0.135, a speed of
        // 1000 falls to 135 after one second, however many frames that took.
        v *= std::pow(decelerationRate_, dt);
        if (std::fabs(v) < 1) v = 0;
        Axis(p, a) += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType_ == MovementType::Clamped) {
      // A glide that would cross the limit ends on it, and only the axis that hit loses its speed.
      Vec2 back = Offset(p - ContentPosition());
      p += back;
      if (back.x != 0) velocity_.x = 0;
      if (back.y != 0) velocity_.y = 0;
    }
    SetContentPosition(p);
  }
  if (dragging_ && inertia_) {
    Vec2 fresh = (ContentPosition() - previousPosition_) / dt;
    // Blending evens out jerky frames: at 60 frames a second each one moves the speed about a
    // sixth of the way to the newest reading.
    velocity_ = Vec2::Lerp(velocity_, fresh, dt * 10);
  }
  previousPosition_ = ContentPosition();
}

}  // namespace engine
