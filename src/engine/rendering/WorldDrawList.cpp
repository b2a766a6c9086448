/*
 * Turns the scene's renderers into a flat list of items for one camera. Each visible renderer is
 * described according to its concrete type, dropped if it shows nothing or its box misses the
 * view, then given its sorting values and the masks that affect it. The list is sorted and
 * numbered last. Sorting goes through SortingLayers::Compare, the same rule that DrawsBehind and
 * mask ranges use, so the three agree.
 */
#include "engine/rendering/WorldDrawList.h"

#include "engine/animation/SkeletonAnimation.h"
#include "engine/core/Engine.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/SortingLayers.h"
#include "engine/ui/Graphic.h"
#include "engine/rendering/SpriteMask.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/TrailRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

const char* ToString(WorldDrawKind kind) {
  switch (kind) {
    case WorldDrawKind::Sprite: return "sprite";
    case WorldDrawKind::Trail: return "trail";
    case WorldDrawKind::Particles: return "particles";
    case WorldDrawKind::Skeleton: return "skeleton";
  }
  return "sprite";
}

namespace {

std::array<Vec2, 4> BoxCorners(Vec2 lo, Vec2 hi) { return {Vec2{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}}; }

std::array<Vec2, 4> CentredBox(const Transform& t, float size) {
  Vec3 s = t.lossyScale();
  // A mirrored object has a negative scale; without the absolute value the low and high corners
  // would change places. Rotation is not applied, so the box stays upright.
  Vec2 half{std::abs(s.x) * size / 2, std::abs(s.y) * size / 2};
  Vec2 c = t.position().xy();
  return BoxCorners(c - half, c + half);
}

// Fills kind, name, colour, corners and flips; false for a renderer that shows nothing.
bool Describe(Renderer& r, WorldDrawItem& item) {
  if (auto* sprite = dynamic_cast<SpriteRenderer*>(&r)) {
    if (!sprite->sprite()) return false;
    item.kind = WorldDrawKind::Sprite;
    item.spriteName = sprite->spriteName();
    item.color = sprite->color();
    item.corners = sprite->WorldCorners();
    item.flipX = sprite->flipX();
    item.flipY = sprite->flipY();
    return true;
  }
  if (auto* trail = dynamic_cast<TrailRenderer*>(&r)) {
    // One point has no length to draw, so a trail appears from its second point on.
    if (trail->positionCount() < 2) return false;
    item.kind = WorldDrawKind::Trail;
    item.color = trail->startColor();
    // Half the wider end pads the box on every side, enough for the thickest part: widths 1 and
    // 0.4 give a margin of 0.5.
    float width = std::max(trail->startWidth(), trail->endWidth()) / 2;
    Vec2 lo = trail->GetPosition(0).xy(), hi = lo;
    for (int i = 1; i < trail->positionCount(); ++i) {
      Vec2 p = trail->GetPosition(i).xy();
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    item.corners = BoxCorners(lo - Vec2{width, width}, hi + Vec2{width, width});
    return true;
  }
  if (auto* particles = dynamic_cast<ParticleSystem*>(&r)) {
    if (particles->particleCount() == 0) return false;
    item.kind = WorldDrawKind::Particles;
    item.color = particles->CurrentStartColor();
    // Particles are not placed one by one: a window shows them as a ring around the object, in a
    // box twice their start size across.
    item.corners = CentredBox(particles->transform(), particles->startSize() * 2);
    return true;
  }
  if (auto* skeleton = dynamic_cast<SkeletonAnimation*>(&r)) {
    if (skeleton->gameObject().GetComponent<Graphic>() != nullptr) return false;  // drawn as its interface picture
    item.kind = WorldDrawKind::Skeleton;
    item.spriteName = skeleton->skinName();
    item.color = skeleton->color();
    item.corners = CentredBox(skeleton->transform(), kSkeletonBoxSize);
    item.flipX = skeleton->flipX();
    item.flipY = skeleton->flipY();
    return true;
  }
  // A renderer of another type is left out of the list, so a new kind needs its own branch above.
  return false;
}

// Compares the upright box around the corners with the view, and touching edges count as meeting.
// A rotated picture may be kept although only its box reaches the view, but one that does reach it
// is not lost.
bool Meets(const std::array<Vec2, 4>& corners, const Rect& view) {
  Vec2 lo = corners[0], hi = corners[0];
  for (const Vec2& p : corners) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return hi.x >= view.x && lo.x <= view.x + view.width && hi.y >= view.y && lo.y <= view.y + view.height;
}

}  // namespace

std::vector<WorldDrawItem> BuildWorldDrawList(Engine& engine, const Camera& camera) {
  const Rect view = camera.ViewRect();
  // Masks are gathered once for all renderers. Those without a sprite cover no point and are
  // skipped.
  std::vector<SpriteMask*> masks;
  for (SpriteMask* m : engine.FindObjectsOfType<SpriteMask>())
    if (m->isActiveAndEnabled() && m->sprite()) masks.push_back(m);

  std::vector<WorldDrawItem> out;
  // Objects come in creation order, so a stable sort leaves equals in that order.
  for (Renderer* r : engine.FindObjectsOfType<Renderer>()) {
    if (!r->isVisible()) continue;
    WorldDrawItem item;
    // Describe has to run first because it fills the corners that Meets reads.
    if (!Describe(*r, item) || !Meets(item.corners, view)) continue;
    item.renderer = MakeHandle(r);
    item.sortingLayer = r->sortingLayerName();
    item.sortingOrder = r->sortingOrder();
    item.maskInteraction = r->maskInteraction();
    // A renderer that asks for masking but is reached by no mask stays in the list with empty
    // masks; its maskInteraction still tells the reader how to treat it.
    if (item.maskInteraction != SpriteMaskInteraction::None)
      for (SpriteMask* m : masks)
        if (m->Affects(*r)) item.masks.push_back(MakeHandle(m));
    out.push_back(std::move(item));
  }
  std::stable_sort(out.begin(), out.end(), [](const WorldDrawItem& a, const WorldDrawItem& b) {
    return SortingLayers::Compare(a.sortingLayer, a.sortingOrder, b.sortingLayer, b.sortingOrder) < 0;
  });
  // Numbered after sorting, so order runs from 0 without gaps and equals the item's index.
  for (size_t i = 0; i < out.size(); ++i) out[i].order = static_cast<int>(i);
  return out;
}

}  // namespace engine
