/*
 * Runs a scale pulse as a routine that writes the owner's scale once per frame from two curves.
 */
#include "lucky_bonus/ChangeScale.h"

#include "engine/core/Engine.h"

// The owner and both curves are held by reference and read again after each frame's wait, so they
// must outlive the routine.
engine::Routine ChangeScale::Pulse(engine::Component& owner, const engine::AnimationCurve& curveX,
                                   const engine::AnimationCurve& curveY, float speed) {
  // The x curve alone sets the length; without keys it is 0 and the scale is never touched.
  const float duration = curveX.keys().empty() ? 0.0f : curveX.keys().back().time;
  float t = 0;
  const engine::Vec3 start = owner.transform().localScale();
  while (t < duration) {
    // Time advances before the curves are read, so the last write falls at or past the final key.
    // A curve ending in 0 thus ends at the starting size.
    t += owner.engine().time().deltaTime * speed;
    owner.transform().SetLocalScale({start.x * (1 + curveX.Evaluate(t)), start.y * (1 + curveY.Evaluate(t)), start.z});
    co_await engine::NextFrame();
  }
}

engine::Routine ChangeScale::ChangingScale() { return Pulse(*this, _curveX, _curveY, _speed); }

void ChangeScale::ChangeScaleFunc() {
  StartRoutine([this] { return ChangingScale(); });
}

engine::AnimationCurve ChangeScale::DefaultCurve() {
  // At speed 1 the size peaks at 1.2 times the start after 0.12 s and is back at 0.25 s.
  return engine::AnimationCurve({{0, 0}, {0.12f, 0.2f}, {0.25f, 0}}, engine::CurveInterpolation::Linear);
}
