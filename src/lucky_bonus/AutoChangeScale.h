#pragma once
// Plays the scale pulse of ChangeScale by itself each time its object is enabled (one pulse, not
// a loop) and puts the size it had when made back when disabled.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/time/AnimationCurve.h"

class AutoChangeScale : public engine::Component {
 public:
  engine::AnimationCurve _curveX;
  engine::AnimationCurve _curveY;
  float _speed = 0.75f;
  engine::Vec3 _initialScale{1, 1, 1};

  // Stops the pulse and restores the size remembered at creation.
  void ResetAnimation();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override { ResetAnimation(); }
};
