/*
 * Shrinks the object's width and height to 0.8 and then restores them to 1, whatever they were
 * before. The first wait equals the first tween's length, so the two follow each other.
 */
#include "level_screen/animation/ButtonPressAnimation.h"

#include "engine/time/Tweens.h"

void ButtonPressAnimation::StartpresseAnimation() { StartRoutine([this] { return Press(); }); }

engine::Routine ButtonPressAnimation::Press() {
  engine::Tweens::Scale(gameObject(), engine::Vec3{0.8f, 0.8f, 0}, 0.1f);
  co_await engine::WaitForSeconds(0.1);
  engine::Tweens::Scale(gameObject(), engine::Vec3{1, 1, 0}, 0.1f);
  co_await engine::WaitForSeconds(0.1);
}
