#include "puzzle/car/CarDestruction.h"

#include "puzzle/car/CarController.h"

#include "foundation/events/EventBroker.h"

void CarDestruction::Awake() {
  if (!carControllerScript.IsValid()) carControllerScript = engine::MakeHandle(GetComponent<CarController>());
  EventBroker::OnElimainateAColor.Subscribe(this, &CarDestruction::CheckColorElimination);
}

void CarDestruction::OnDestroy() {
  EventBroker::OnElimainateAColor.Unsubscribe(this, &CarDestruction::CheckColorElimination);
}

// ---- still to come with the removal roads
void CarDestruction::DestroyCarOnExit() {}
void CarDestruction::DestoryCarOnColorMatch(float) {}
void CarDestruction::DestroyCar(float) {}
void CarDestruction::RemoveCarFromCurrenPossition() {}
void CarDestruction::CheckColorElimination(Ulvren::CarColor, engine::Vec2, const bus::SceneObject&) {}
engine::Routine CarDestruction::ReleaseAfterDelay(float) { co_return; }
