#pragma once
// 2D physics queries on the colliders of the scene: which colliders lie under a point or touch a
// circle, and what a ray meets. Only enabled colliders on active objects on a layer of the mask
// take part. Results come in a fixed order: colliders in creation order (object by object, then
// component order), ray hits nearest first (ties in creation order).

#include "engine/physics/Collider2D.h"
#include "engine/core/Handle.h"

#include <limits>
#include <vector>

namespace engine {

struct RaycastHit2D {
  Handle<Collider2D> collider;
  Vec2 point{};
  Vec2 normal{};
  float distance = 0;
  float fraction = 0;  // distance over the ray's length (0 for an endless ray)
  explicit operator bool() const { return collider.IsValid(); }
};

class Physics2D {
 public:
  static constexpr int kAllLayers = ~0;
  // Every layer but "Ignore Raycast" (2).
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);

  // Trigger colliders take part in queries (true unless changed).
  static bool queriesHitTriggers;
  // A ray that starts inside a collider hits it at its origin, distance 0 (true unless changed).
  static bool queriesStartInColliders;
  // The physics setting of the same name, kept for the game's start-up to apply.
  static bool reuseCollisionCallbacks;

  static Handle<Collider2D> OverlapPoint(Vec2 point, int layerMask = kDefaultRaycastLayers);
  static std::vector<Handle<Collider2D>> OverlapPointAll(Vec2 point, int layerMask = kDefaultRaycastLayers);
  static Handle<Collider2D> OverlapCircle(Vec2 point, float radius, int layerMask = kDefaultRaycastLayers);
  static std::vector<Handle<Collider2D>> OverlapCircleAll(Vec2 point, float radius, int layerMask = kDefaultRaycastLayers);

  // The nearest hit of a ray from `origin` along `direction` (any length; a zero direction hits
  // nothing) within `distance`; an empty hit when nothing is met.
  static RaycastHit2D Raycast(Vec2 origin, Vec2 direction,
                              float distance = std::numeric_limits<float>::infinity(),
                              int layerMask = kDefaultRaycastLayers);
  static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction,
                                              float distance = std::numeric_limits<float>::infinity(),
                                              int layerMask = kDefaultRaycastLayers);

  // Back to the default settings.
  static void ResetSettings();
};

}  // namespace engine
