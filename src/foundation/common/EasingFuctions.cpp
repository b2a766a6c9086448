/*
 * Computes the easing curves as stateless formulas on a progress value. Each family has an in
 * form, an out form equal to 1 - in(1 - t), and an in-out form that plays the in form at double
 * speed and half height up to t = 0.5 and the out form after it. Ease picks among them by enum
 * value, for callers that hold the curve as data.
 */
#include "foundation/common/EasingFuctions.h"

#include <cmath>

namespace Ulvren {

namespace {
constexpr float kPi = 3.1415927f;
float Sq(float x) { return x * x; }
float Cube(float x) { return x * x * x; }
float Pow4(float x) { return x * x * x * x; }
float Pow5(float x) { return x * x * x * x * x; }
}  // namespace

float EasingFuctions::EaseInCirc(float t) { return 1.0f - std::sqrt(1.0f - Sq(t)); }
float EasingFuctions::EaseOutCirc(float t) { return std::sqrt(1.0f - Sq(t - 1.0f)); }
// At t = 0.25 the first branch gives (1 - sqrt(0.75)) / 2, about 0.067.
float EasingFuctions::EaseInOutCirc(float t) {
  return t < 0.5f ? (1.0f - std::sqrt(1.0f - Sq(2.0f * t))) / 2.0f : (std::sqrt(1.0f - Sq(2.0f - 2.0f * t)) + 1.0f) / 2.0f;
}

float EasingFuctions::EaseInCubic(float t) { return Cube(t); }
float EasingFuctions::EaseOutCubic(float t) { return 1.0f - Cube(1.0f - t); }
// The factor 4 is 2 cubed, halved: the in curve at 2t, at half height. Both branches give 0.5 at t
// = 0.5, so the join has no jump.
float EasingFuctions::EaseInOutCubic(float t) { return t < 0.5f ? 4.0f * Cube(t) : 1.0f - Cube(2.0f - 2.0f * t) / 2.0f; }

// The power alone gives 2^-10, about 0.001, at t = 0, so an exact 0 is answered separately to
// start the curve at rest.
float EasingFuctions::EaseInExpo(float t) { return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f); }
// Without the exact case the curve would end at about 0.999 and never reach its target.
float EasingFuctions::EaseOutExpo(float t) { return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t); }
// Both ends are pinned for the same reason: the halves alone miss 0 and 1 by about 0.0005.
float EasingFuctions::EaseInOutExpo(float t) {
  if (t == 0.0f) return 0.0f;
  if (t == 1.0f) return 1.0f;
  return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, 10.0f - 20.0f * t)) / 2.0f;
}

float EasingFuctions::EaseInQuad(float t) { return Sq(t); }
float EasingFuctions::EaseOutQuad(float t) { return 1.0f - Sq(1.0f - t); }
float EasingFuctions::EaseInOutQuad(float t) { return t < 0.5f ? 2.0f * Sq(t) : 1.0f - Sq(2.0f - 2.0f * t) / 2.0f; }

// An even power: progress below 0 gives a positive value here, while the cubic and quint in curves
// go negative.
float EasingFuctions::EaseInQuart(float t) { return Pow4(t); }
float EasingFuctions::EaseOutQuart(float t) { return 1.0f - Pow4(1.0f - t); }
float EasingFuctions::EaseInOutQuart(float t) { return t < 0.5f ? 8.0f * Pow4(t) : 1.0f - Pow4(2.0f - 2.0f * t) / 2.0f; }

float EasingFuctions::EaseInQuint(float t) { return Pow5(t); }
float EasingFuctions::EaseOutQuint(float t) { return 1.0f - Pow5(1.0f - t); }
float EasingFuctions::EaseInOutQuint(float t) { return t < 0.5f ? 16.0f * Pow5(t) : 1.0f - Pow5(2.0f - 2.0f * t) / 2.0f; }

float EasingFuctions::EaseInSine(float t) { return 1.0f - std::cos(kPi * t / 2.0f); }
float EasingFuctions::EaseOutSine(float t) { return std::sin(kPi * t / 2.0f); }
float EasingFuctions::EaseInOutSine(float t) { return -(std::cos(kPi * t) - 1.0f) / 2.0f; }

float EasingFuctions::Ease(float t, EaseType easeType) {
  switch (easeType) {
    case EaseType::EaseInCirc: return EaseInCirc(t);
    case EaseType::EaseOutCirc: return EaseOutCirc(t);
    case EaseType::EaseInOutCirc: return EaseInOutCirc(t);
    case EaseType::EaseInCubic: return EaseInCubic(t);
    case EaseType::EaseOutCubic: return EaseOutCubic(t);
    case EaseType::EaseInOutCubic: return EaseInOutCubic(t);
    case EaseType::EaseInExpo: return EaseInExpo(t);
    case EaseType::EaseOutExpo: return EaseOutExpo(t);
    case EaseType::EaseInOutExpo: return EaseInOutExpo(t);
    case EaseType::EaseInQuad: return EaseInQuad(t);
    case EaseType::EaseOutQuad: return EaseOutQuad(t);
    case EaseType::EaseInOutQuad: return EaseInOutQuad(t);
    case EaseType::EaseInQuart: return EaseInQuart(t);
    case EaseType::EaseOutQuart: return EaseOutQuart(t);
    case EaseType::EaseInOutQuart: return EaseInOutQuart(t);
    case EaseType::EaseInQuint: return EaseInQuint(t);
    case EaseType::EaseOutQuint: return EaseOutQuint(t);
    case EaseType::EaseInOutQuint: return EaseInOutQuint(t);
    case EaseType::EaseInSine: return EaseInSine(t);
    case EaseType::EaseOutSine: return EaseOutSine(t);
    case EaseType::EaseInOutSine: return EaseInOutSine(t);
    default: return t;
  }
}

}  // namespace Ulvren
