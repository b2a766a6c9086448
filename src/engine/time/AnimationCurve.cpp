/*
 * Evaluates a curve through keyframes kept sorted by time, an order that both the neighbour slopes
 * and the binary searches rely on. The constructor sorts and may compute tangents; Evaluate finds
 * the two keys around a time and blends them.
 */
#include "engine/time/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, CurveInterpolation interpolation, bool autoTangents)
    : keys_(std::move(keys)), interpolation_(interpolation) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  // Needs the sorted order, as slopes come from neighbours. A Linear curve keeps the tangents it
  // was given, so switching it to Smooth later calls for SmoothTangents.
  if (autoTangents && interpolation_ == CurveInterpolation::Smooth) SmoothTangents();
}

AnimationCurve AnimationCurve::Line(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0}, {t1, v1}}, CurveInterpolation::Linear);
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  // Automatic tangents would replace the zeros with the slope between the two keys and turn the
  // ease into a straight line.
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}}, CurveInterpolation::Smooth, false);
}

AnimationCurve AnimationCurve::FromSamples(const std::vector<float>& values, CurveInterpolation interpolation) {
  std::vector<Keyframe> keys;
  const size_t n = values.size();
  // A single sample sits at time 0, which avoids 0/0; five samples land at 0, 0.25, 0.5, 0.75 and
  // 1.
  for (size_t i = 0; i < n; ++i)
    keys.emplace_back(n == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1), values[i]);
  return AnimationCurve(std::move(keys), interpolation);
}

// Leaves the neighbours' tangents as they are; call SmoothTangents afterwards to fit them to the
// new key.
void AnimationCurve::AddKey(const Keyframe& key) {
  auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (at != keys_.end() && at->time == key.time) {
    *at = key;
  } else {
    keys_.insert(at, key);
  }
}

void AnimationCurve::SmoothTangents() {
  const size_t n = keys_.size();
  if (n < 2) {
    for (auto& k : keys_) k.inTangent = k.outTangent = 0;
    return;
  }
  auto slope = [&](size_t a, size_t b) {
    float dt = keys_[b].time - keys_[a].time;
    return dt > 0 ? (keys_[b].value - keys_[a].value) / dt : 0.0f;
  };
  // For keys (0, 0), (0.6, 1.15) and (1, 1) the slopes are about 1.92, 1 and -0.375.
  for (size_t i = 0; i < n; ++i) {
    float m = i == 0 ? slope(0, 1) : i == n - 1 ? slope(n - 2, n - 1) : slope(i - 1, i + 1);
    keys_[i].inTangent = keys_[i].outTangent = m;
  }
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (!(time > keys_.front().time)) return keys_.front().value;  // NaN reads as the start
  if (time >= keys_.back().time) return keys_.back().value;
  // The first key after `time`; there is one before it too.
  auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *right;
  const Keyframe& a = *(right - 1);
  const float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  const float s = (time - a.time) / dt;
  if (interpolation_ == CurveInterpolation::Linear) return a.value + (b.value - a.value) * s;
  // Hermite weights: at s = 0.5 they are 0.5, 0.125, 0.5 and -0.125. Tangents are per time unit
  // while s runs from 0 to 1, hence the factor dt.
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
