#pragma once
// Making tweens. Everything the game animates goes through these; each returns a handle whose
// settings chain (TweenHandle.h):
//
//   Tweens::MoveY(car, 3.0f, 0.5f).SetEase(Ease::OutBack).SetDelay(0.1f).OnComplete([] { ... });
//   Tweens::To([&] { return label.color(); }, [&](Color c) { label.SetColor(c); }, Color::red(), 0.2f);
//   Tweens::Fade(getColor, setColor, 0.0f, 0.3f).SetTarget(panel);
//
// A tween starts on the engine's next tween phase, reads its start value when its delay is over
// and never completes inside the call that made it, even with duration 0. With SetRelative the
// end value (or each path point) is an offset from the start value.
//
// The object helpers bind the tween to the object (see TweenSettings::SetTarget): it dies
// silently when the object is destroyed. Every tween is also started for the component whose code
// makes it (its callback, routine, delayed call, bus handler, pointer handler or the callback of
// a tween started for it; Engine::runningComponent) and dies silently, with no completion, once
// that component is destroyed: leaving a screen ends what its code started, and no caller has
// to name a target for that. A tween made where no component's code runs follows only its target. Positions are world or local (the ...Local forms);
// rotations are Euler angles in degrees, z being the turn in the plane, tweened as plain numbers
// (0 to 360 is a full turn, 350 to 10 turns back 340 degrees); scales are local.

#include "engine/core/Math.h"
#include "engine/time/TweenHandle.h"
#include "engine/time/TweenManager.h"
#include "engine/time/TweenPath.h"

#include <functional>
#include <vector>

namespace engine {

class Object;

class Tweens {
 public:
  Tweens() = delete;

  // ---- any value, through a getter and a setter (colours and alphas of renderers, ...)
  static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  static TweenHandle To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration);
  static TweenHandle To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration);
  static TweenHandle To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
  // Only the alpha of a colour.
  static TweenHandle Fade(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
                          float duration);
  // A value from `from` to `to`, handed to `onValue` every frame.
  static TweenHandle Value(float from, float to, float duration, std::function<void(float)> onValue);
  static TweenHandle Value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> onValue);
  static TweenHandle Value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> onValue);
  static TweenHandle Value(Color from, Color to, float duration, std::function<void(Color)> onValue);
  // A point along `points` (all of them: the path does not start from the getter's value).
  static TweenHandle Path(std::function<Vec3()> getter, std::function<void(Vec3)> setter, PathType type,
                          std::vector<Vec3> points, float duration);

  // ---- objects
  static TweenHandle Move(Object& object, Vec3 end, float duration);
  static TweenHandle MoveX(Object& object, float end, float duration);
  static TweenHandle MoveY(Object& object, float end, float duration);
  static TweenHandle MoveZ(Object& object, float end, float duration);
  static TweenHandle MoveLocal(Object& object, Vec3 end, float duration);
  static TweenHandle MoveLocalX(Object& object, float end, float duration);
  static TweenHandle MoveLocalY(Object& object, float end, float duration);
  static TweenHandle MoveLocalZ(Object& object, float end, float duration);
  // From the current position along a cubic Bezier curve: two control points and the end.
  static TweenHandle MoveBezier(Object& object, Vec3 control1, Vec3 control2, Vec3 end, float duration);
  static TweenHandle MoveLocalBezier(Object& object, Vec3 control1, Vec3 control2, Vec3 end, float duration);
  // From the current position through the waypoints (for CubicBezier: control, control, end,
  // repeated).
  static TweenHandle MovePath(Object& object, std::vector<Vec3> waypoints, float duration,
                              PathType type = PathType::CatmullRom);
  static TweenHandle MoveLocalPath(Object& object, std::vector<Vec3> waypoints, float duration,
                                   PathType type = PathType::CatmullRom);

  // The turn in the plane (Euler z), and all three Euler angles.
  static TweenHandle Rotate(Object& object, float endZ, float duration);
  static TweenHandle Rotate(Object& object, Vec3 endEuler, float duration);
  static TweenHandle RotateLocal(Object& object, float endZ, float duration);
  static TweenHandle RotateLocal(Object& object, Vec3 endEuler, float duration);

  static TweenHandle Scale(Object& object, float end, float duration);  // uniform
  static TweenHandle Scale(Object& object, Vec3 end, float duration);
  static TweenHandle ScaleX(Object& object, float end, float duration);
  static TweenHandle ScaleY(Object& object, float end, float duration);
  static TweenHandle ScaleZ(Object& object, float end, float duration);

  // ---- sequences (TweenHandle.h)
  static SequenceHandle Sequence();

  // ---- the live engine's tweens (TweenManager)
  static int KillTweensOf(const Object& target, bool complete = false);
  static bool IsTweening(const Object& target);
  static int KillAll(bool complete = false);
};

}  // namespace engine
