/*
 * Works out an object's rectangle from its anchors, pivot and size delta, and keeps that placement
 * and the Transform in agreement. Sizes are computed on demand, recursing up through the parents,
 * so a resized parent shows at the next query. Sync compares the Transform's local position with
 * the one it last wrote to tell an outside move from a stale placement. It must run before the
 * anchors or pivot change, so that an outside move is measured against the old reference point.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

namespace engine {

RectTransform& RectTransform::Of(Object& object) {
  if (auto* r = object.GetComponent<RectTransform>()) return *r;
  return object.AddComponent<RectTransform>();
}

Rect RectTransform::parentRect() const {
  Object* parent = gameObject().parent();
  if (!parent) return {};
  if (auto* r = parent->GetComponent<RectTransform>()) return r->rect();
  return {};
}

Vec2 RectTransform::size() const {
  Rect p = parentRect();
  // Anchors 0 and 1 in a parent 400 wide with a delta of -20 give 380; when both anchors are
  // equal, the delta alone is the size.
  return {(anchorMax_.x - anchorMin_.x) * p.width + sizeDelta_.x, (anchorMax_.y - anchorMin_.y) * p.height + sizeDelta_.y};
}

Rect RectTransform::rect() const {
  Vec2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 RectTransform::AnchorReference() const {
  Rect p = parentRect();
  Vec2 lo{p.x + p.width * anchorMin_.x, p.y + p.height * anchorMin_.y};
  Vec2 hi{p.x + p.width * anchorMax_.x, p.y + p.height * anchorMax_.y};
  return {lo.x + (hi.x - lo.x) * pivot_.x, lo.y + (hi.y - lo.y) * pivot_.y};
}

void RectTransform::Sync() const {
  // Parents first: their rectangles place this one.
  std::vector<const RectTransform*> chain;
  for (Object* o = &gameObject(); o; o = o->parent()) {
    auto* r = o->GetComponent<RectTransform>();
    // The first ancestor without a RectTransform ends the chain, since parentRect is empty there
    // and nothing higher affects the placement.
    if (!r) break;
    chain.push_back(r);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const RectTransform& r = **it;
    Vec2 ref = r.AnchorReference();
    Vec3 local = r.transform().localPosition();
    // Someone moved the Transform (a tween, a re-parenting): the new place is the truth.
    if (local.xy() != r.written_) r.anchored_ = local.xy() - ref;
    // With an offset of 10, a reference moving from 50 to 80 carries the object from 60 to 90; had
    // a tween put it at 70 first, the offset would have become 20.
    Vec2 want = ref + r.anchored_;
    if (want != local.xy()) r.transform().SetLocalPosition({want.x, want.y, local.z});
    r.written_ = want;
  }
}

Vec2 RectTransform::anchoredPosition() const {
  Sync();
  return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  // Absorbs any outside move first; otherwise the second Sync would find one pending and overwrite
  // the new position with it.
  Sync();
  anchored_ = p;
  Sync();
}

void RectTransform::SetSize(Vec2 s) {
  Rect p = parentRect();
  sizeDelta_ = {s.x - (anchorMax_.x - anchorMin_.x) * p.width, s.y - (anchorMax_.y - anchorMin_.y) * p.height};
}

void RectTransform::StretchToParent() {
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  sizeDelta_ = {0, 0};
  Sync();
  anchored_ = {0, 0};
  Sync();
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
  Sync();
  Rect r = rect();
  const Transform& t = transform();
  return {t.TransformPoint(Vec3{r.x, r.y}).xy(), t.TransformPoint(Vec3{r.x, r.y + r.height}).xy(),
          t.TransformPoint(Vec3{r.x + r.width, r.y + r.height}).xy(), t.TransformPoint(Vec3{r.x + r.width, r.y}).xy()};
}

Rect RectTransform::worldRect() const {
  auto c = GetWorldCorners();
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (auto& p : c) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

bool RectTransform::Contains(Vec2 worldPoint) const {
  Sync();
  Vec3 s = transform().lossyScale();
  // A zero scale cannot be inverted, so this must come before the inverse transform.
  if (s.x == 0.0f || s.y == 0.0f) return false;
  return rect().Contains(transform().InverseTransformPoint(Vec3{worldPoint.x, worldPoint.y}).xy());
}

}  // namespace engine
