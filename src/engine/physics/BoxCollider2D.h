#pragma once
// A rectangle collider: `size` in the object's own units, scaled by its lossy scale.

#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size() const { return size_; }
  void SetSize(Vec2 size) { size_ = size; }
  // Half the width and height in the world.
  Vec2 worldHalfExtents() const;

  Bounds bounds() const override;
  bool OverlapPoint(Vec2 worldPoint) const override;
  bool OverlapsCircle(Vec2 center, float radius) const override;
  bool CastRay(Vec2 origin, Vec2 direction, float maxDistance, float& distance, Vec2& normal) const override;
  std::string Describe() const override;

 private:
  Vec2 size_{1, 1};
};

}  // namespace engine
