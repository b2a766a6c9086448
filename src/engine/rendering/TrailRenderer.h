#pragma once
// A trail left behind a moving object (missiles leave one). While emitting it keeps the object's
// world positions, one point whenever the object has moved at least minVertexDistance, and drops
// points older than `time` seconds. Points are taken in LateUpdate, after the frame's moves.

#include "engine/time/Gradient.h"
#include "engine/rendering/Renderer.h"

#include <vector>

namespace engine {

class TrailRenderer : public Renderer {
 public:
  float time() const { return time_; }
  void SetTime(float seconds) { time_ = seconds; }
  float startWidth() const { return startWidth_; }
  void SetStartWidth(float w) { startWidth_ = w; }
  float endWidth() const { return endWidth_; }
  void SetEndWidth(float w) { endWidth_ = w; }
  float minVertexDistance() const { return minVertexDistance_; }
  void SetMinVertexDistance(float d) { minVertexDistance_ = d; }

  // Colour along the trail, 0 at the head (the object) and 1 at the tail.
  const Gradient& colorGradient() const { return gradient_; }
  void SetColorGradient(Gradient g) { gradient_ = std::move(g); }
  Color startColor() const { return gradient_.Evaluate(0); }
  Color endColor() const { return gradient_.Evaluate(1); }
  // Width at a place along the trail (0 head, 1 tail).
  float WidthAt(float t) const { return LerpUnclamped(startWidth_, endWidth_, Clamp01(t)); }

  bool emitting() const { return emitting_; }
  void SetEmitting(bool emitting) { emitting_ = emitting; }

  // Removes every point.
  void Clear() { points_.clear(); }
  int positionCount() const { return static_cast<int>(points_.size()); }
  // Oldest first; the origin for an index out of range.
  Vec3 GetPosition(int index) const;
  void AddPosition(Vec3 position);

  std::string Describe() const override;

 protected:
  void LateUpdate() override;

 private:
  struct Point {
    Vec3 position;
    double born;
  };
  float time_ = 5;
  float startWidth_ = 1;
  float endWidth_ = 1;
  float minVertexDistance_ = 0.1f;
  Gradient gradient_ = Gradient::Solid(Color::white());
  bool emitting_ = true;
  std::vector<Point> points_;
};

}  // namespace engine
