/*
 * Animates a tab's button and sets how the tab's canvas and group are drawn and take input. The
 * concrete tabs call SelectButton and SetLayer when they open, SetOrder once they are in place,
 * and DeSelectButton followed by a delayed SetLayer when they close. Objects whose handles are
 * empty are skipped.
 */
#include "menu/tabs/TabState.h"

#include "engine/time/Tweens.h"
#include "engine/ui/RectTransform.h"

namespace {

// The width is read again at each step, so a width changed during the tween is kept. Selecting a
// button at rest runs its height from 115 to 155.
void TweenHeight(engine::Object& button, float height, float seconds) {
  engine::ObjectHandle handle = button.handle();
  const float from = engine::RectTransform::Of(button).size().y;
  engine::Tweens::Value(from, height, seconds, [handle](float h) {
    if (engine::Object* b = handle.Get()) {
      engine::RectTransform& rect = engine::RectTransform::Of(*b);
      rect.SetSize({rect.size().x, h});
    }
  }).SetEase(engine::Ease::InOutSine).SetTarget(button);
}

}  // namespace

void TabState::SelectButton(engine::Object* button, engine::Object* icon) {
  if (icon != nullptr) {
    engine::Tweens::Scale(*icon, engine::Vec3{1.7f, 1.7f, 1}, 0.5f).SetEase(engine::Ease::InOutBack);
    engine::Tweens::RotateLocal(*icon, engine::Vec3{0, 0, -20}, TabState::tabSwitchTime).SetEase(engine::Ease::InOutSine);
    engine::Tweens::Scale(*icon, engine::Vec3{1, 1, 1}, 0.5f).SetEase(engine::Ease::InOutBack);
  }
  if (button != nullptr) TweenHeight(*button, selectedButtonHeight, tabSwitchTime);
}

void TabState::DeSelectButton(engine::Object* button, engine::Object* icon) {
  if (button != nullptr) TweenHeight(*button, normalButtonHeight, tabSwitchTime);
  if (icon != nullptr)
    engine::Tweens::RotateLocal(*icon, engine::Vec3{0, 0, 0}, tabSwitchTime).SetEase(engine::Ease::InOutSine);
}

// `enabled` also drives the group's input, so a closed tab neither reacts to taps nor blocks those
// meant for another.
void TabState::SetLayer(int order, bool enabled, float alpha) {
  if (engine::Canvas* c = canvas.Get()) {
    c->SetSortingOrder(order);
    c->SetEnabled(enabled);
  }
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->SetAlpha(alpha);
    group->SetInteractable(enabled);
    group->SetBlocksRaycasts(enabled);
  }
}

void TabState::SetOrder(int order) {
  if (engine::Canvas* c = canvas.Get()) c->SetSortingOrder(order);
}
