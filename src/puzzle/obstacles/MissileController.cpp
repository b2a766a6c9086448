#include "puzzle/obstacles/MissileController.h"

#include "engine/Engine.h"

void MissileController::Awake() {
  if (instance_.IsValid() && instance_.Get() != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
}

void MissileController::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}
