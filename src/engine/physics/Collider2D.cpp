/*
 * Places a shape in the world for the concrete colliders; Rotate turns counter-clockwise for
 * positive degrees, so passing the negated worldAngle undoes the shape's turn.
 */
#include "engine/physics/Collider2D.h"

#include <cmath>

namespace engine {

Vec2 Collider2D::worldCenter() const { return transform().TransformPoint(Vec3(offset_)).xy(); }

float Collider2D::worldAngle() const { return transform().eulerAngles().z; }

Vec2 Collider2D::Rotate(Vec2 v, float degrees) {
  if (degrees == 0.0f) return v;
  float r = degrees * kDeg2Rad;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace engine
