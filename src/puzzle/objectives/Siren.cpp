/*
 * Joins two signals: direction changes of the vehicle move the lights, and the end of the opening
 * animations switches them on. Both links are made in Awake and undone in OnDestroy. The
 * controller has to be found in Awake, as it is not looked up again.
 */
#include "puzzle/objectives/Siren.h"

#include "puzzle/car/CarController.h"

#include "foundation/events/EventBroker.h"

void Siren::Awake() {
  if (!carController.IsValid()) carController = engine::MakeHandle(GetComponentInParent<CarController>());
  // Connecting moves nothing by itself; the lights keep their local position until ChangePossition
  // runs.
  if (CarController* car = carController.Get())
    directionConnection_ = car->OnDirectionChange.Connect([this] { ChangePossition(); });
  EventBroker::OnAllAnimationsEnd.Subscribe(this, &Siren::StartAnimation);
  listening_ = true;
}

void Siren::OnDestroy() {
  // The vehicle may be gone before the siren, so the handle is checked first; 0 stands for no
  // connection.
  if (CarController* car = carController.Get(); car && directionConnection_ != 0)
    car->OnDirectionChange.Disconnect(directionConnection_);
  directionConnection_ = 0;
  if (listening_) EventBroker::OnAllAnimationsEnd.Unsubscribe(this, &Siren::StartAnimation);
  listening_ = false;
}

void Siren::StartAnimation() {
  for (const engine::ObjectHandle& part : sirenParts)
    if (engine::Object* light = part.Get()) light->SetActive(true);
}

void Siren::ChangePossition() {
  const CarController* car = carController.Get();
  if (car == nullptr) return;
  switch (car->currentDirection) {
    case BoardDirection::Down: transform().SetLocalPosition(downPossition); break;
    case BoardDirection::Left: transform().SetLocalPosition(leftPossition); break;
    case BoardDirection::Top: transform().SetLocalPosition(upPossition); break;
    case BoardDirection::Right: transform().SetLocalPosition(rightPossition); break;
    default: break;
  }
}
