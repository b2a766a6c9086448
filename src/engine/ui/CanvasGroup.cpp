/*
 * Folds the active groups on an object and its ancestors into one Effect, from the object upwards.
 */
#include "engine/ui/CanvasGroup.h"

namespace engine {

CanvasGroup::Effect CanvasGroup::Combined(const Object& object) {
  Effect e;
  for (const Object* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (auto* g : o->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      e.alpha *= g->alpha();
      e.interactable = e.interactable && g->interactable();
      e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts();
      stop = stop || g->ignoreParentGroups();
    }
    // Tested after the inner loop, so all active groups on this object count before the climb
    // ends.
    if (stop) break;
  }
  return e;
}

}  // namespace engine
