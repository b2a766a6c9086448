#include "puzzle/obstacles/SmogController.h"

#include "engine/Engine.h"

void SmogController::Awake() {
  if (instance_.IsValid() && instance_.Get() != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
}

void SmogController::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}
