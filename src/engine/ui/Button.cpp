/*
 * Pointer clicks and clicks from code share Click, so both respect IsInteractable.
 */
#include "engine/ui/Button.h"

namespace engine {

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick_();
  return true;
}

void Button::OnPointerClick(const PointerEvent&) { Click(); }

}  // namespace engine
