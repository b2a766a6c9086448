/*
 * Ties NewCarMovement's two empty handlers to the movement check and start events from Awake to
 * OnDestroy, so neither event moves anything.
 */
#include "puzzle/car/CarMovement.h"

#include "foundation/events/EventBroker.h"

void NewCarMovement::Awake() {
  EventBroker::OnMovementCheck.Subscribe(this, &NewCarMovement::MovementCheck);
  EventBroker::OnMovementStart.Subscribe(this, &NewCarMovement::StartMoving);
}

void NewCarMovement::OnDestroy() {
  EventBroker::OnMovementCheck.Unsubscribe(this, &NewCarMovement::MovementCheck);
  EventBroker::OnMovementStart.Unsubscribe(this, &NewCarMovement::StartMoving);
}
