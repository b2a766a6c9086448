#pragma once
// A curve drawn from keyframes (time, value, tangents), for easing shapes that no named ease
// gives: a pop that settles, a wobble, a curve written in content data.
//
//   AnimationCurve pop({{0, 0}, {0.6f, 1.15f}, {1, 1}});   // smooth by default
//   Tweens::Scale(button, 1.0f, 0.3f).SetEase(pop);
//
// Between two keys the curve is a straight line (Linear) or a cubic Hermite segment that leaves
// the left key with its outTangent and reaches the right key with its inTangent (Smooth); tangents
// are slopes in value per time unit. Before the first key the curve holds the first value, after
// the last key the last value. An empty curve reads 0.

#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;

  Keyframe() = default;
  Keyframe(float time_, float value_) : time(time_), value(value_) {}
  Keyframe(float time_, float value_, float inTangent_, float outTangent_)
      : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
};

enum class CurveInterpolation { Linear, Smooth };

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are sorted by time. With autoTangents, a Smooth curve's tangents are computed from the
  // neighbouring keys (SmoothTangents); otherwise the keys' own tangents are used.
  explicit AnimationCurve(std::vector<Keyframe> keys, CurveInterpolation interpolation = CurveInterpolation::Smooth,
                          bool autoTangents = true);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Line(float t0, float v0, float t1, float v1);
  // From (t0, v0) to (t1, v1), flat at both ends.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  // Evenly spaced samples over time 0..1 (a single sample is a constant curve).
  static AnimationCurve FromSamples(const std::vector<float>& values,
                                    CurveInterpolation interpolation = CurveInterpolation::Smooth);

  // Adds a key in time order; a key at the time of an existing one replaces it.
  void AddKey(const Keyframe& key);
  // Gives every key the slope between its neighbours (one-sided at the ends).
  void SmoothTangents();
  void SetInterpolation(CurveInterpolation interpolation) { interpolation_ = interpolation; }

  float Evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  CurveInterpolation interpolation() const { return interpolation_; }

 private:
  std::vector<Keyframe> keys_;
  CurveInterpolation interpolation_ = CurveInterpolation::Smooth;
};

}  // namespace engine
