#include "puzzle/car/Movement.h"

#include "puzzle/car/CarController.h"

#include "foundation/events/EventBroker.h"

void Movement::Awake() {
  if (!carController.IsValid()) carController = engine::MakeHandle(GetComponent<CarController>());
  if (CarController* car = carController.Get())
    registration_ = car->OnRegisterCarASMovables.Connect([this] { RegisterCarASMovables(); });
}

void Movement::OnDestroy() {
  if (CarController* car = carController.Get()) car->OnRegisterCarASMovables.Disconnect(registration_);
  EventBroker::MoveCars.Unsubscribe(this, &Movement::Move);
}

void Movement::RegisterCarASMovables() { EventBroker::MoveCars.Subscribe(this, &Movement::Move); }

// ---- still to come with the car's movement
void Movement::Move(BoardDirection) {}
void Movement::HappyReaction() {}
void Movement::RemoveCarFromCurrenPossition() {}
void Movement::TurnOnLastTileMask() {}
void Movement::SetCarLayer() {}
void Movement::OnMoveToEndFinish() {}
void Movement::onMoveTowardsObstacleFinish() {}
void Movement::OnMoveTowardsFunctionalGridFinish() {}
