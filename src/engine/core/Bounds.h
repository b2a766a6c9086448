#pragma once
// An axis-aligned box in world space: what a picture or a collider covers.

#include "engine/core/Math.h"

#include <algorithm>

namespace engine {

struct Bounds {
  Vec3 center{};
  Vec3 extents{};  // half the size on each axis

  constexpr Bounds() = default;
  constexpr Bounds(Vec3 c, Vec3 e) : center(c), extents(e) {}

  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  // True when the point lies inside on x and y (the board is flat; depth is ignored).
  bool Contains2D(Vec2 p) const {
    return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
           p.y <= center.y + extents.y;
  }
  // Grows the box to take in the point.
  void Encapsulate(Vec3 p) {
    Vec3 lo = min(), hi = max();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
  bool operator==(const Bounds&) const = default;
};

}  // namespace engine
