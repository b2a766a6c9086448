/*
 * Places a sprite in the world from its local box, which takes in draw mode, pivot and flips.
 * WorldCorners transforms that box outwards for drawing and for bounds, while Covers brings the
 * point back into local space, so hits follow rotation exactly.
 */
#include "engine/rendering/SpriteRenderer.h"

#include "engine/scene/SceneDump.h"

#include <cmath>
#include <fmt/format.h>

namespace engine {

Vec2 SpriteRenderer::size() const {
  if (drawMode_ != SpriteDrawMode::Simple) return size_;
  return sprite_ ? sprite_->worldSize() : Vec2{};
}

Bounds SpriteRenderer::LocalBounds() const {
  if (!sprite_) return {};
  Bounds b = sprite_->bounds();
  if (drawMode_ != SpriteDrawMode::Simple) {
    // A sliced or tiled picture keeps its pivot and takes the size set.
    Vec2 s = size_;
    b.center = {(0.5f - sprite_->pivot.x) * s.x, (0.5f - sprite_->pivot.y) * s.y, 0};
    // A negative size still gives positive extents, which keeps the box's minimum below its
    // maximum.
    b.extents = {std::fabs(s.x) / 2, std::fabs(s.y) / 2, 0};
  }
  // Mirroring turns the box about the pivot, so only the centre moves: a box from 0 to 2 becomes
  // -2 to 0.
  if (flipX_) b.center.x = -b.center.x;
  if (flipY_) b.center.y = -b.center.y;
  return b;
}

std::array<Vec2, 4> SpriteRenderer::WorldCorners() const {
  const Transform& t = transform();
  if (!sprite_) {
    Vec2 p = t.position().xy();
    return {p, p, p, p};
  }
  Bounds local = LocalBounds();
  Vec3 lo = local.min(), hi = local.max();
  return {t.TransformPoint({lo.x, lo.y, 0}).xy(), t.TransformPoint({lo.x, hi.y, 0}).xy(),
          t.TransformPoint({hi.x, hi.y, 0}).xy(), t.TransformPoint({hi.x, lo.y, 0}).xy()};
}

Bounds SpriteRenderer::bounds() const {
  if (!sprite_) return Renderer::bounds();
  const float z = transform().position().z;
  auto corners = WorldCorners();
  // Starts from a real corner so the world origin isn't drawn into the box. A unit square turned
  // 45 degrees gets a box about 1.41 wide.
  Bounds world(Vec3{corners[0].x, corners[0].y, z}, Vec3::zero());
  for (const Vec2& c : corners) world.Encapsulate(Vec3{c.x, c.y, z});
  return world;
}

bool SpriteRenderer::Covers(Vec2 worldPoint) const {
  if (!sprite_) return false;
  Vec3 local = transform().InverseTransformPoint(Vec3(worldPoint.x, worldPoint.y, transform().position().z));
  return LocalBounds().Contains2D(local.xy());
}

std::string SpriteRenderer::Describe() const {
  std::string s = fmt::format("sprite={} color={}", sprite_ ? sprite_->name : "none", FormatColor(color_));
  if (flipX_) s += " flipX";
  if (flipY_) s += " flipY";
  return s + " " + DescribeSorting();
}

}  // namespace engine
