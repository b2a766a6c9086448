#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Selectable::Awake() {
  RectTransform::Of(gameObject());
  engine().Service<EventSystem>();
  RefreshLook();
}

// Hidden, it took the disabled look; shown again, it takes the look of its state.
void Selectable::OnEnable() { RefreshLook(); }

void Selectable::OnDisable() {
  pressed_ = false;
  RefreshLook();
}

void Selectable::SetInteractable(bool on) {
  interactable_ = on;
  if (!on) pressed_ = false;
  RefreshLook();
}

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && CanvasGroup::Combined(gameObject()).interactable;
}

SelectionState Selectable::state() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  return pressed_ ? SelectionState::Pressed : SelectionState::Normal;
}

void Selectable::RefreshLook() {
  // The object's own graphic unless another was given (it may have been added after this).
  if (targetGraphic_.empty())
    if (auto* own = GetComponent<Graphic>()) targetGraphic_ = MakeHandle(own);
  Graphic* g = targetGraphic_.Get();
  if (!g) return;
  switch (state()) {
    case SelectionState::Normal: g->SetTint(colors_.normal); break;
    case SelectionState::Pressed: g->SetTint(colors_.pressed); break;
    case SelectionState::Disabled: g->SetTint(colors_.disabled); break;
  }
}

void Selectable::OnPointerDown(const PointerEvent&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  RefreshLook();
}

void Selectable::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  RefreshLook();
}

}  // namespace engine
