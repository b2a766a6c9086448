/*
 * Tests points, circles and rays against a rotated rectangle by carrying each query into the box's
 * own frame: subtract the world centre, turn by minus the world angle, then compare with the half
 * extents axis by axis. Results that are directions are turned back to the world. Extents, centre
 * and angle are worked out again in every query, so nothing here needs refreshing after a change.
 */
#include "engine/physics/BoxCollider2D.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace engine {

// The absolute value keeps the extents non-negative under a mirroring scale, which the range
// checks and Clamp rely on: size 2 x 1 at scale (-3, 1) gives (3, 0.5).
Vec2 BoxCollider2D::worldHalfExtents() const {
  Vec3 s = transform().lossyScale();
  return {std::fabs(size_.x * s.x) / 2, std::fabs(size_.y * s.y) / 2};
}

Bounds BoxCollider2D::bounds() const {
  Vec2 h = worldHalfExtents();
  float r = worldAngle() * kDeg2Rad;
  float c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
  Vec2 centre = worldCenter();
  return Bounds(Vec3(centre.x, centre.y, transform().position().z), Vec3(h.x * c + h.y * s, h.x * s + h.y * c, 0));
}

bool BoxCollider2D::OverlapPoint(Vec2 p) const {
  Vec2 h = worldHalfExtents();
  Vec2 l = Rotate(p - worldCenter(), -worldAngle());
  return std::fabs(l.x) <= h.x && std::fabs(l.y) <= h.y;
}

bool BoxCollider2D::OverlapsCircle(Vec2 center, float radius) const {
  Vec2 h = worldHalfExtents();
  Vec2 l = Rotate(center - worldCenter(), -worldAngle());
  // A centre inside the box is its own nearest point, so the distance is 0 and the test passes.
  Vec2 nearest{Clamp(l.x, -h.x, h.x), Clamp(l.y, -h.y, h.y)};
  return (l - nearest).sqrMagnitude() <= radius * radius;
}

bool BoxCollider2D::CastRay(Vec2 origin, Vec2 direction, float maxDistance, float& distance, Vec2& normal) const {
  const float angle = worldAngle();
  Vec2 h = worldHalfExtents();
  Vec2 o = Rotate(origin - worldCenter(), -angle);
  Vec2 d = Rotate(direction, -angle);
  // An inside start must be settled first, because its entry distance below would be negative and
  // count as a miss.
  if (std::fabs(o.x) <= h.x && std::fabs(o.y) <= h.y) {
    distance = 0;
    normal = -direction;
    return true;
  }
  float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
  Vec2 n{};
  const float oc[2] = {o.x, o.y}, dc[2] = {d.x, d.y}, hc[2] = {h.x, h.y};
  for (int axis = 0; axis < 2; ++axis) {
    // A ray parallel to this pair of faces either misses outright or is not limited by them;
    // dividing by its tiny component would be meaningless.
    if (std::fabs(dc[axis]) < 1e-8f) {
      if (std::fabs(oc[axis]) > hc[axis]) return false;
      continue;
    }
    float t1 = (-hc[axis] - oc[axis]) / dc[axis];
    float t2 = (hc[axis] - oc[axis]) / dc[axis];
    float sign = -1;  // entering through the low face
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    // The ray is inside the box only once it has entered both slabs, so the later entry gives the
    // distance and the normal. With half extents (1, 1), a start at (-3, 0) and direction (1, 0),
    // x gives 2 to 4 and the normal (-1, 0).
    if (t1 > tmin) {
      tmin = t1;
      n = axis == 0 ? Vec2{sign, 0} : Vec2{0, sign};
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (tmin < 0 || tmin > maxDistance) return false;
  distance = tmin;
  normal = Rotate(n, angle);
  return true;
}

std::string BoxCollider2D::Describe() const {
  Vec2 c = worldCenter();
  return fmt::format("box {:g} x {:g} at ({:g}, {:g}){}", size_.x, size_.y, c.x, c.y, isTrigger() ? " trigger" : "");
}

}  // namespace engine
