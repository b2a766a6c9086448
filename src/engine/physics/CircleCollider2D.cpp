/*
 * Answers the collider queries for a circle by comparing squared distances from the world centre,
 * which avoids square roots except where a ray really hits. Scale can stretch the object unevenly,
 * yet the shape stays a circle.
 */
#include "engine/physics/CircleCollider2D.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

// Signs are dropped, so mirrored objects keep a positive radius: radius 0.5 at scale (-4, 2) gives
// 2.
float CircleCollider2D::worldRadius() const {
  Vec3 s = transform().lossyScale();
  return std::fabs(radius_) * std::max(std::fabs(s.x), std::fabs(s.y));
}

Bounds CircleCollider2D::bounds() const {
  Vec2 c = worldCenter();
  float r = worldRadius();
  return Bounds(Vec3(c.x, c.y, transform().position().z), Vec3(r, r, 0));
}

bool CircleCollider2D::OverlapPoint(Vec2 p) const {
  float r = worldRadius();
  return (p - worldCenter()).sqrMagnitude() <= r * r;
}

bool CircleCollider2D::OverlapsCircle(Vec2 center, float radius) const {
  float r = worldRadius() + radius;
  return (center - worldCenter()).sqrMagnitude() <= r * r;
}

bool CircleCollider2D::CastRay(Vec2 origin, Vec2 direction, float maxDistance, float& distance, Vec2& normal) const {
  Vec2 c = worldCenter();
  float r = worldRadius();
  Vec2 m = origin - c;
  float cc = Vec2::Dot(m, m) - r * r;
  if (cc <= 0) {
    distance = 0;
    normal = -direction;
    return true;
  }
  // With a unit direction the hit solves t² + 2bt + cc = 0, and the smaller root is the near side.
  // From (-3, 0) along (1, 0) to a unit circle at the origin, cc is 8, b is -3, disc is 1 and t is
  // 2. An unnormalised direction would break this shortcut.
  float b = Vec2::Dot(m, direction);
  if (b > 0) return false;  // outside and heading away
  float disc = b * b - cc;
  if (disc < 0) return false;
  float t = -b - std::sqrt(disc);
  if (t < 0 || t > maxDistance) return false;
  distance = t;
  normal = ((origin + direction * t) - c).normalized();
  return true;
}

std::string CircleCollider2D::Describe() const {
  Vec2 c = worldCenter();
  return fmt::format("circle r={:g} at ({:g}, {:g}){}", radius_, c.x, c.y, isTrigger() ? " trigger" : "");
}

}  // namespace engine
