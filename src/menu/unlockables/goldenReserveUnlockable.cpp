/*
 * Collects the pickup in one call, without animation: the shine goes, the icon button comes on,
 * the scene manager's flag is cleared, the panel opens and the pickup destroys its own object. A
 * linked object that is missing just has its step skipped.
 */
#include "menu/unlockables/goldenReserveUnlockable.h"

#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Engine.h"

void goldenReserveUnlockable::Awake() {
  if (goldenReserveUnlockable* live = instance(); live != nullptr && live != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
}

void goldenReserveUnlockable::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

void goldenReserveUnlockable::GetCollected() {
  if (engine::Object* glow = shine.Get()) engine().Destroy(glow);
  if (engine::Object* button = buttonGoldenReserveIcon.Get()) {
    // Switching off first makes the activation a real change even when the button is already on.
    button->SetActive(false);
    button->SetActive(true);
  }
  if (engine::Object* goal = target.Get(); goal != nullptr && goal->parent() != nullptr && goal->parent()->parent() != nullptr)
    gameObject().transform().SetParent(&goal->parent()->parent()->transform());
  if (GameSceneManager* scenes = GameSceneManager::Instance()) scenes->showGoldReserve = false;
  if (engine::Object* panel = goldenReserveUnlockSpinPanel.Get()) panel->SetActive(true);
  engine().Destroy(&gameObject());
}
