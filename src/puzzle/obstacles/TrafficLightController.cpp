#include "puzzle/obstacles/TrafficLightController.h"

#include "engine/Engine.h"

void TrafficLightController::Awake() {
  if (instance_.IsValid() && instance_.Get() != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
}

void TrafficLightController::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}
