/*
 * Turns a mask's padded rectangle into a world-space box and narrows it by the masks further up
 * the parent chain.
 */
#include "engine/ui/RectMask.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

void RectMask::Awake() { RectTransform::Of(gameObject()); }

Rect RectMask::ClipRect() const {
  auto& rt = RectTransform::Of(gameObject());
  rt.Sync();
  Rect r = rt.rect();
  Vec2 lo{r.x + padding_.left, r.y + padding_.bottom};
  Vec2 hi{r.x + r.width - padding_.right, r.y + r.height - padding_.top};
  // Insets larger than the rectangle collapse it instead of inverting it: edges 0 and 100 with 60
  // off each side give 60 and 40, so the width becomes 0.
  if (hi.x < lo.x) hi.x = lo.x;
  if (hi.y < lo.y) hi.y = lo.y;
  Vec2 a = transform().TransformPoint(Vec3{lo.x, lo.y}).xy();
  Vec2 b = transform().TransformPoint(Vec3{hi.x, hi.y}).xy();
  // A negative scale swaps the corners; the minimum and absolute difference keep the size from
  // going negative.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Rect RectMask::Intersect(Rect a, Rect b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool RectMask::Combined(const Object& object, Rect& clip) {
  bool any = false;
  for (const Object* o = &object; o; o = o->parent()) {
    for (auto* m : o->GetComponents<RectMask>()) {
      if (!m->isActiveAndEnabled()) continue;
      // The first active mask overwrites whatever the caller passed in.
      clip = any ? Intersect(clip, m->ClipRect()) : m->ClipRect();
      any = true;
    }
  }
  return any;
}

}  // namespace engine
