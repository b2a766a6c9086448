#pragma once
// The base of 2D collider shapes used by the physics queries. A shape sits at its object's world
// position plus its offset (placed through the object's transform), takes the object's lossy
// scale, turns with the object's z rotation, and belongs to the object's physics layer.

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"

namespace engine {

class Collider2D : public Component {
 public:
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 offset) { offset_ = offset; }
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger) { isTrigger_ = trigger; }
  int layer() const { return gameObject().layer(); }

  // The shape's centre in the world.
  Vec2 worldCenter() const;
  virtual Bounds bounds() const = 0;
  virtual bool OverlapPoint(Vec2 worldPoint) const = 0;
  virtual bool OverlapsCircle(Vec2 center, float radius) const = 0;
  // Where a ray from `origin` along the unit vector `direction` first meets the shape within
  // `maxDistance`: the distance (0 when the origin lies inside) and the surface normal there.
  virtual bool CastRay(Vec2 origin, Vec2 direction, float maxDistance, float& distance, Vec2& normal) const = 0;

 protected:
  // The shape's z turn in degrees.
  float worldAngle() const;
  static Vec2 Rotate(Vec2 v, float degrees);

 private:
  Vec2 offset_{};
  bool isTrigger_ = false;
};

}  // namespace engine
