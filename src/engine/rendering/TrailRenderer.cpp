/*
 * Records timed points behind a moving object, oldest first, and drops them as they age.
 */
#include "engine/rendering/TrailRenderer.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneDump.h"

#include <fmt/format.h>

namespace engine {

Vec3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return points_[static_cast<size_t>(index)].position;
}

void TrailRenderer::AddPosition(Vec3 position) { points_.push_back({position, engine().time().time}); }

void TrailRenderer::LateUpdate() {
  double now = engine().time().time;
  // Runs before the emitting test, so a trail that stops emitting still fades away.
  std::erase_if(points_, [&](const Point& p) { return now - p.born > time_; });
  if (!emitting_) return;
  Vec3 here = transform().position();
  // Distance is measured from the last point kept, so slow moves add up: at 0.04 per frame and a
  // minimum of 0.1, the third frame adds one.
  if (points_.empty() || Vec3::Distance(points_.back().position, here) >= minVertexDistance_)
    points_.push_back({here, now});
}

std::string TrailRenderer::Describe() const {
  return fmt::format("trail points={} time={:g} color={}..{} {}{}", points_.size(), time_, FormatColor(startColor()),
                     FormatColor(endColor()), DescribeSorting(), emitting_ ? "" : " not emitting");
}

}  // namespace engine
