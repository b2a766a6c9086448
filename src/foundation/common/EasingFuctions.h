#pragma once
// The game's own easing curves, in single precision. The campaign map's scroller eases its
// inertia with one of them.

namespace Ulvren {

enum class EaseType : int {
  None = 0,
  EaseInCirc = 1, EaseOutCirc = 2, EaseInOutCirc = 3,
  EaseInCubic = 4, EaseOutCubic = 5, EaseInOutCubic = 6,
  EaseInExpo = 7, EaseOutExpo = 8, EaseInOutExpo = 9,
  EaseInQuad = 10, EaseOutQuad = 11, EaseInOutQuad = 12,
  EaseInQuart = 13, EaseOutQuart = 14, EaseInOutQuart = 15,
  EaseInQuint = 16, EaseOutQuint = 17, EaseInOutQuint = 18,
  EaseInSine = 19, EaseOutSine = 20, EaseInOutSine = 21,
};

// Each curve maps the progress `time` (normally 0 to 1) to the eased value. Outside 0 to 1 the
// circular curves give not-a-number and the power curves grow without bound.
class EasingFuctions {
 public:
  static float EaseInCirc(float time);
  static float EaseOutCirc(float time);
  static float EaseInOutCirc(float time);
  static float EaseInCubic(float time);
  static float EaseOutCubic(float time);
  static float EaseInOutCubic(float time);
  static float EaseInExpo(float time);
  static float EaseOutExpo(float time);
  static float EaseInOutExpo(float time);
  static float EaseInQuad(float time);
  static float EaseOutQuad(float time);
  static float EaseInOutQuad(float time);
  static float EaseInQuart(float time);
  static float EaseOutQuart(float time);
  static float EaseInOutQuart(float time);
  static float EaseInQuint(float time);
  static float EaseOutQuint(float time);
  static float EaseInOutQuint(float time);
  static float EaseInSine(float time);
  static float EaseOutSine(float time);
  static float EaseInOutSine(float time);

  // The curve of `easeType` at `time`; `time` itself for None and for any value outside the curves.
  static float Ease(float time, EaseType easeType);
};

}  // namespace Ulvren
