/*
 * Activates the target on each enable; a handle that resolves to nothing is skipped.
 */
#include "level_screen/animation/ActivateOnEnable.h"

void ActivateOnEnable::OnEnable() {
  if (engine::Object* target = targetObject.Get()) target->SetActive(true);
}
