/*
 * Keeps one live garage pickup and, when told, destroys the ray, if there still is one, together
 * with the pickup's own object.
 */
#include "menu/unlockables/GarageUnlockable.h"

#include "engine/core/Engine.h"

void GarageUnlockable::Awake() {
  if (GarageUnlockable* live = instance(); live != nullptr && live != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
}

void GarageUnlockable::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

void GarageUnlockable::GetDestroyed() {
  if (engine::Object* r = ray.Get()) engine().Destroy(r);
  engine().Destroy(&gameObject());
}
