/*
 * Remembers the scale at Awake, starts one ChangeScale::Pulse per enable and returns to that scale
 * on reset.
 */
#include "lucky_bonus/AutoChangeScale.h"

#include "lucky_bonus/ChangeScale.h"

void AutoChangeScale::Awake() { _initialScale = transform().localScale(); }

void AutoChangeScale::OnEnable() {
  StartRoutine([this] { return ChangeScale::Pulse(*this, _curveX, _curveY, _speed); });
}

void AutoChangeScale::ResetAnimation() {
  // The pulse has to stop first, or its next frame would overwrite the restored scale.
  StopAllRoutines();
  transform().SetLocalScale(_initialScale);
}
