/*
 * Links a mark to the car it sits on. OnEnable finds the parent's car, hides its picture if asked
 * and connects to the NearbyDestruction; when that fires, DoProximityCheck shows the picture again
 * and clears causedState from the car.
 */
#include "puzzle/reactions/CarDeactivation.h"

#include "puzzle/car/CarController.h"
#include "puzzle/obstacles/NearbyDestruction.h"

#include "engine/core/Log.h"

void CarDeactivation::OnEnable() {
  if (!carControllerScript.IsValid()) {
    if (engine::Object* parent = gameObject().parent())
      if (CarController* car = parent->GetComponent<CarController>()) {
        carControllerScript = engine::MakeHandle(car);
        // The renderer the car itself names comes first; the parent's own is the fallback.
        carSpriteRenderer = car->carSpriteRenderer.IsValid()
                                ? car->carSpriteRenderer
                                : engine::MakeHandle(parent->GetComponent<engine::SpriteRenderer>());
      }
  }
  if (!nearbyDestructionScript.IsValid()) nearbyDestructionScript = engine::MakeHandle(GetComponent<NearbyDestruction>());
  if (turnOfCarSpriteRenderer)
    if (engine::SpriteRenderer* body = carSpriteRenderer.Get()) body->SetEnabled(false);
  Listen(true);
}

void CarDeactivation::OnDisable() { Listen(false); }

void CarDeactivation::OnDestroy() { Listen(false); }

void CarDeactivation::Listen(bool on) {
  // The old connection is dropped first, so enabling again never doubles the callback.
  // connectedTo_ remembers which object was really connected, as the public
  // nearbyDestructionScript may have been changed since. A second Listen(false), from OnDisable
  // and then OnDestroy, finds it empty and does nothing.
  if (NearbyDestruction* nearby = connectedTo_.Get()) nearby->OnDestruction.Disconnect(connection_);
  connectedTo_.Reset();
  connection_ = 0;
  if (!on) return;
  if (NearbyDestruction* nearby = nearbyDestructionScript.Get()) {
    connection_ = nearby->OnDestruction.Connect([this] { DoProximityCheck(); });
    connectedTo_ = nearbyDestructionScript;
  }
}

void CarDeactivation::DoProximityCheck() {
  // The picture comes back before the car is looked up, so it reappears even when the car is gone
  // or has already lost the flag.
  if (turnOfCarSpriteRenderer)
    if (engine::SpriteRenderer* body = carSpriteRenderer.Get()) {
      body->SetEnabled(true);
      body->SetColor(engine::Color::white());
    }
  CarController* car = carControllerScript.Get();
  if (car == nullptr) return;
  // Only the mark's own flag goes; a flag already gone is not taken twice (that would set others).
  if (!HasAnyFlag(car->carState, causedState)) {
    engine::Log::Warning("the car {} has no state {} left to clear", car->name(), static_cast<int>(causedState));
    return;
  }
  car->carState &= ~causedState;
}
