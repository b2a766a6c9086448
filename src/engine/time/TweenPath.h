#pragma once
// A path for a position tween: straight lines through waypoints, a smooth Catmull-Rom curve
// through them, or cubic Bezier segments (start, control, control, end; a chain of segments shares
// its joining points: 4, 7, 10, ... points).
//
// Evaluate(0) is the first point and Evaluate(1) the last. Linear and Catmull-Rom paths are
// travelled at about constant speed (each segment gets time in proportion to its length); a
// Bezier chain gives each segment an equal share. Progress outside 0..1 (from overshooting eases
// such as OutBack) is held at the path's ends.

#include "engine/core/Math.h"

#include <vector>

namespace engine {

enum class PathType { Linear, CatmullRom, CubicBezier };

class TweenPath {
 public:
  TweenPath() = default;
  // A Bezier path whose point count is not 3k + 1 (k >= 1) is logged and used as a Linear path.
  TweenPath(PathType type, std::vector<Vec3> points);
  static TweenPath Bezier(Vec3 start, Vec3 control1, Vec3 control2, Vec3 end) {
    return TweenPath(PathType::CubicBezier, {start, control1, control2, end});
  }

  Vec3 Evaluate(float t) const;

  PathType type() const { return type_; }
  const std::vector<Vec3>& points() const { return points_; }
  Vec3 start() const { return points_.empty() ? Vec3{} : points_.front(); }
  Vec3 end() const { return points_.empty() ? Vec3{} : points_.back(); }
  // Approximate length along the path.
  float length() const { return length_; }

 private:
  Vec3 Segment(size_t index, float u) const;
  size_t segmentCount() const;

  PathType type_ = PathType::Linear;
  std::vector<Vec3> points_;
  std::vector<float> ends_;  // share of the path's time at the end of each segment
  float length_ = 0;
};

}  // namespace engine
