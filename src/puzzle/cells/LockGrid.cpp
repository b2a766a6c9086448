/*
 * Locks the car that stopped on the addressed cell, then reports the cell as executed and calls
 * for the car's special move.
 */
#include "puzzle/cells/LockGrid.h"

#include "puzzle/car/CarController.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"

void LockGrid::GridFunction(int gridInstanceID, int carInstanceID,
                            const engine::Handle<CarController>& carControllerScript,
                            const engine::Handle<CarMovement>&) {
  if (!IsAddressed(gridInstanceID)) return;
  CarController* car = carControllerScript.Get();
  if (car == nullptr) {
    engine::Log::Warning("a lock cell at {},{} was told of a car that is gone", posInArray.x, posInArray.y);
    return;
  }
  // A car without a lock object keeps its state, but the two calls at the end still run.
  if (engine::Object* lock = car->carLock.Get()) {
    PlayFunctionSound();
    car->carState = GridGameObjects::CarState::Locked;  // the whole state: exactly one lock
    lock->SetActive(true);
    car->numberOfLocks = 1;
    if (engine::Animator* animator = car->carLockAnimator.Get()) {
      animator->SetTrigger("Enter");
      animator->SetInteger("lockNum", 1);
    }
  }
  // These calls come after the lock is set, so whatever they reach finds the car already locked.
  EventBroker::CalOnFunctionalGridExecuted(carInstanceID);
  car->CallOnSpecialMove();
}
