/*
 * Switches the gyroscope on once, then shifts the background every frame by the rotation rate
 * times the frame time.
 */
#include "level_screen/animation/Parallax.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

void Parallax::Start() { engine::Input::Get().gyro().SetEnabled(true); }

void Parallax::Update() {
  engine::Object* background = backgroundTransform.Get();
  if (background == nullptr) return;
  const engine::Vec3 rate = engine::Input::Get().gyro().rotationRateUnbiased();
  const float t = engine().time().deltaTime;
  // A turn about y moves it along x and a turn about x moves it along y.
  background->transform().Translate({-parallaxEffect * rate.y * t, parallaxEffect * rate.x * t, 0});
}
