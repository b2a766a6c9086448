/*
 * Maps progress 0..1 to a point on a path. The constructor measures each segment and stores in
 * ends_ the share of progress at which it finishes; Evaluate searches that table for the segment
 * and hands Segment the local progress within it. The table is built once, so it relies on the
 * points staying unchanged afterwards.
 */
#include "engine/time/TweenPath.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int kLengthSamples = 16;  // per curved segment, for its length

// Gives p1 at u = 0 and p2 at u = 1; p0 and p3 only shape the tangents, so neighbouring segments
// meet at their shared waypoint.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
  const float u2 = u * u, u3 = u2 * u;
  return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
          (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * u3) *
         0.5f;
}

Vec3 CubicBezier(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u) {
  const float v = 1.0f - u;
  return a * (v * v * v) + b * (3.0f * v * v * u) + c * (3.0f * v * u * u) + d * (u * u * u);
}
}  // namespace

TweenPath::TweenPath(PathType type, std::vector<Vec3> points) : type_(type), points_(std::move(points)) {
  // The size test comes first: one point would pass the remainder test, and with none the unsigned
  // subtraction would wrap.
  if (type_ == PathType::CubicBezier && (points_.size() < 4 || (points_.size() - 1) % 3 != 0)) {
    Log::Error("Bezier path needs 4, 7, 10, ... points, got {}: using straight lines", points_.size());
    type_ = PathType::Linear;
  }
  const size_t n = segmentCount();
  std::vector<float> lengths(n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    if (type_ == PathType::Linear) {
      lengths[i] = Vec3::Distance(points_[i], points_[i + 1]);
      continue;
    }
    Vec3 prev = Segment(i, 0.0f);
    for (int s = 1; s <= kLengthSamples; ++s) {
      Vec3 p = Segment(i, static_cast<float>(s) / kLengthSamples);
      lengths[i] += Vec3::Distance(prev, p);
      prev = p;
    }
  }
  for (float l : lengths) length_ += l;
  ends_.resize(n);
  float sum = 0;
  for (size_t i = 0; i < n; ++i) {
    // A path of zero length also gets equal shares, which avoids dividing by zero. Otherwise
    // lengths 1 and 3 give ends 0.25 and 1.
    if (type_ == PathType::CubicBezier || length_ <= 0.0f) {
      ends_[i] = static_cast<float>(i + 1) / static_cast<float>(n);
    } else {
      sum += lengths[i];
      ends_[i] = sum / length_;
    }
  }
  // Rounding may leave the sum just off 1, so the last end is set exactly.
  if (n > 0) ends_.back() = 1.0f;
}

size_t TweenPath::segmentCount() const {
  if (points_.size() < 2) return 0;
  return type_ == PathType::CubicBezier ? (points_.size() - 1) / 3 : points_.size() - 1;
}

Vec3 TweenPath::Segment(size_t i, float u) const {
  switch (type_) {
    case PathType::Linear: return Vec3::LerpUnclamped(points_[i], points_[i + 1], u);
    case PathType::CatmullRom: {
      const size_t last = points_.size() - 1;
      // The first and last segments lack an outer neighbour, so the end point is used twice.
      Vec3 p0 = points_[i == 0 ? 0 : i - 1];
      Vec3 p3 = points_[std::min(i + 2, last)];
      return CatmullRom(p0, points_[i], points_[i + 1], p3, u);
    }
    case PathType::CubicBezier: {
      const size_t k = i * 3;
      return CubicBezier(points_[k], points_[k + 1], points_[k + 2], points_[k + 3], u);
    }
  }
  return points_[i];
}

Vec3 TweenPath::Evaluate(float t) const {
  if (points_.empty()) return {};
  // Written as !(t > 0) so that NaN also gives the first point.
  if (points_.size() == 1 || !(t > 0.0f)) return points_.front();
  if (t >= 1.0f) return points_.back();
  // Finds the first end beyond t. With ends 0.25 and 1, t = 0.5 gives segment 1 and local progress
  // (0.5 - 0.25) / 0.75, a third; t = 0.25 is already the start of segment 1.
  const size_t i = static_cast<size_t>(std::upper_bound(ends_.begin(), ends_.end(), t) - ends_.begin());
  if (i >= ends_.size()) return points_.back();
  const float from = i == 0 ? 0.0f : ends_[i - 1];
  const float span = ends_[i] - from;
  return Segment(i, span > 0.0f ? (t - from) / span : 1.0f);
}

}  // namespace engine
