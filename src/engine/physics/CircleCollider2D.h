#pragma once
// A circle collider; its radius grows with the larger of the object's x and y scales.

#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius) { radius_ = radius; }
  float worldRadius() const;

  Bounds bounds() const override;
  bool OverlapPoint(Vec2 worldPoint) const override;
  bool OverlapsCircle(Vec2 center, float radius) const override;
  bool CastRay(Vec2 origin, Vec2 direction, float maxDistance, float& distance, Vec2& normal) const override;
  std::string Describe() const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
