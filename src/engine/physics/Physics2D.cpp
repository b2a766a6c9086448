/*
 * Runs scene queries by brute force: Candidates filters the live colliders by activity, layer and
 * trigger setting, and each query then asks the remaining shapes themselves. Raw collider pointers
 * are used only during a query, and callers receive handles. The static settings are read at each
 * call, so a change affects the next query.
 */
#include "engine/physics/Physics2D.h"

#include "engine/core/Engine.h"
#include "engine/physics/LayerMask.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool Physics2D::queriesHitTriggers = true;
bool Physics2D::queriesStartInColliders = true;
bool Physics2D::reuseCollisionCallbacks = true;

namespace {

std::vector<Collider2D*> Candidates(int layerMask) {
  std::vector<Collider2D*> out;
  if (!Engine::Exists()) return out;
  for (Collider2D* c : Engine::Get().FindObjectsOfType<Collider2D>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (!LayerMask(layerMask).Contains(c->layer())) continue;
    if (c->isTrigger() && !Physics2D::queriesHitTriggers) continue;
    out.push_back(c);
  }
  return out;
}

// Shared loop of the four overlap queries. Results keep the candidates' order, so with firstOnly
// the answer is the first match in that order, not the closest one.
template <class Test>
std::vector<Handle<Collider2D>> Overlaps(int layerMask, bool firstOnly, Test test) {
  std::vector<Handle<Collider2D>> out;
  for (Collider2D* c : Candidates(layerMask)) {
    if (!test(*c)) continue;
    out.push_back(MakeHandle(c));
    if (firstOnly) break;
  }
  return out;
}

}  // namespace

Handle<Collider2D> Physics2D::OverlapPoint(Vec2 point, int layerMask) {
  auto all = Overlaps(layerMask, true, [&](const Collider2D& c) { return c.OverlapPoint(point); });
  return all.empty() ? Handle<Collider2D>() : all.front();
}

std::vector<Handle<Collider2D>> Physics2D::OverlapPointAll(Vec2 point, int layerMask) {
  return Overlaps(layerMask, false, [&](const Collider2D& c) { return c.OverlapPoint(point); });
}

Handle<Collider2D> Physics2D::OverlapCircle(Vec2 point, float radius, int layerMask) {
  auto all = Overlaps(layerMask, true, [&](const Collider2D& c) { return c.OverlapsCircle(point, radius); });
  return all.empty() ? Handle<Collider2D>() : all.front();
}

std::vector<Handle<Collider2D>> Physics2D::OverlapCircleAll(Vec2 point, float radius, int layerMask) {
  return Overlaps(layerMask, false, [&](const Collider2D& c) { return c.OverlapsCircle(point, radius); });
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  std::vector<RaycastHit2D> hits;
  // The negated comparison also rejects a NaN distance, and the length check protects the division
  // that follows.
  if (direction.sqrMagnitude() < 1e-12f || !(distance >= 0)) return hits;
  // CastRay needs a unit vector; this also makes the distances world units whatever length the
  // caller passed.
  Vec2 dir = direction / direction.magnitude();
  for (Collider2D* c : Candidates(layerMask)) {
    // With the setting off, a collider around the origin is skipped entirely, so its far side is
    // not reported either.
    if (!queriesStartInColliders && c->OverlapPoint(origin)) continue;
    float d = 0;
    Vec2 n{};
    if (!c->CastRay(origin, dir, distance, d, n)) continue;
    RaycastHit2D hit;
    hit.collider = MakeHandle(c);
    hit.point = origin + dir * d;
    hit.normal = n;
    hit.distance = d;
    // A zero-length ray can still hit a collider it starts in, and 0 / 0 would be NaN. Otherwise a
    // hit at 2 on a ray of length 8 gives 0.25.
    hit.fraction = std::isinf(distance) || distance == 0 ? 0.0f : d / distance;
    hits.push_back(hit);
  }
  // Stability matters for ties, such as several colliders around the origin, all at distance 0:
  // they stay in candidate order.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
  return hits;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  // Candidates are not ordered by distance, so every one must be cast before the nearest is known.
  auto hits = RaycastAll(origin, direction, distance, layerMask);
  return hits.empty() ? RaycastHit2D{} : hits.front();
}

void Physics2D::ResetSettings() {
  queriesHitTriggers = true;
  queriesStartInColliders = true;
  reuseCollisionCallbacks = true;
}

}  // namespace engine
