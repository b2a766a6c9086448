/*
 * Adds speed times frame time to the local Euler angles, so the turning rate does not depend on
 * the frame rate.
 */
#include "lucky_bonus/AutoRotate.h"

#include "engine/core/Engine.h"

void AutoRotate::Update() {
  const float dt = engine().time().deltaTime;
  const engine::Vec3 e = transform().localEulerAngles();
  transform().SetLocalEulerAngles({e.x + _speed.x * dt, e.y + _speed.y * dt, e.z + _speed.z * dt});
}
