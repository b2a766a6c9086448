#pragma once
// One scale pulse when asked: each frame the size is the starting size times (1 + the curve's
// value), x and y on their own curves, until the time of the x curve's last key has run (at
// `_speed` curve seconds per real second). A clearing tile and a card's tick use it; a second
// request during a pulse runs a second pulse alongside, each from the size it found.

#include "engine/core/Component.h"
#include "engine/time/AnimationCurve.h"

class ChangeScale : public engine::Component {
 public:
  engine::AnimationCurve _curveX;
  engine::AnimationCurve _curveY;
  float _speed = 1;

  // The pulse, for callers that wait for it to end.
  engine::Routine ChangingScale();
  // Starts the pulse on this component.
  void ChangeScaleFunc();

  // The pulse of an object's scale along two curves: shared with AutoChangeScale.
  static engine::Routine Pulse(engine::Component& owner, const engine::AnimationCurve& curveX,
                               const engine::AnimationCurve& curveY, float speed);
  // A short grow-and-back pulse (20 % larger at its middle), the look the game's tiles and ticks use.
  static engine::AnimationCurve DefaultCurve();
};
