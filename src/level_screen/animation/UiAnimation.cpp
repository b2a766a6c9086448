/*
 * Runs an endless loop of tweens as a routine, chosen by the button type when the component is
 * enabled and stopped when it is disabled. The two Start methods only launch a routine, so calling
 * one directly adds another loop.
 */
#include "level_screen/animation/UiAnimation.h"

#include "engine/time/Tweens.h"

using engine::Tweens;

void UiAnimation::OnEnable() {
  if (Button == TypeOfButton::LevelButton) StartLevelIconVigilAnimation();
  else if (Button == TypeOfButton::ExtraButton) StartExtraButtonVigilAnimation();
}

void UiAnimation::OnDisable() { StopAllRoutines(); }

void UiAnimation::StartLevelIconVigilAnimation() { StartRoutine([this] { return levelIconVigil(); }); }

void UiAnimation::StartExtraButtonVigilAnimation() { StartRoutine([this] { return LevelExtraButtonVigilAnimation(); }); }

engine::Routine UiAnimation::levelIconVigil() {
  for (;;) {
    // One cycle takes four seconds: the third tween starts at 3 s and ends at 4 s, and the object
    // rests until the next squash at 5 s.
    co_await engine::WaitForSeconds(1);
    Tweens::Scale(gameObject(), engine::Vec3{1, 0.9f, 1}, 1).SetEase(engine::Ease::InOutBack);
    co_await engine::WaitForSeconds(1);
    Tweens::Scale(gameObject(), engine::Vec3{1.1f, 1.1f, 1}, 1).SetEase(engine::Ease::InOutBack);
    co_await engine::WaitForSeconds(1);
    Tweens::Scale(gameObject(), engine::Vec3::one(), 1).SetEase(engine::Ease::InOutBack);
    co_await engine::WaitForSeconds(1);
  }
}

engine::Routine UiAnimation::LevelExtraButtonVigilAnimation() {
  for (;;) {
    // Read anew in each cycle; the last move is back at y a second before this line runs again.
    const float y = transform().position().y;
    Tweens::ScaleY(gameObject(), 0.9f, 1);
    co_await engine::WaitForSeconds(1);
    Tweens::ScaleY(gameObject(), 1.0f, 1);
    co_await engine::WaitForSeconds(1);
    Tweens::MoveY(gameObject(), y + 0.2f, 1);
    co_await engine::WaitForSeconds(2);
    Tweens::MoveY(gameObject(), y, 1);
    co_await engine::WaitForSeconds(2);
  }
}
