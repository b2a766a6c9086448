#pragma once
// Ties a car's tarp or sleep mark to the car. The mark (a child of the car's object) stands in
// the car's cell as an obstacle, which keeps the car out of colour runs; the car's state flag
// (UnderTarp or Sleeping) keeps it from moving. When a colour run beside the mark breaks it, the
// car gets its picture back (a tarp hides it) and loses that flag; the mark's obstacle frees the
// cell and the cars slide again. Other flags stay: a locked car that slept is still locked.

#include "puzzle/level/GridGameObjects.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/rendering/SpriteRenderer.h"

class CarController;
class NearbyDestruction;

class CarDeactivation : public engine::Component {
 public:
  GridGameObjects::CarState causedState = GridGameObjects::CarState::UnderTarp;
  engine::Handle<CarController> carControllerScript;  // the parent's car unless set
  engine::Handle<engine::SpriteRenderer> carSpriteRenderer;
  bool turnOfCarSpriteRenderer = false;  // hide the car's picture while the mark is there
  bool instantlyCeckForColorMatchOnDestroy = false;  // kept with the data, not read
  engine::Handle<NearbyDestruction> nearbyDestructionScript;  // the object's own unless set

  // One firing of the mark's NearbyDestruction.
  void DoProximityCheck();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Listen(bool on);
  int connection_ = 0;
  engine::Handle<NearbyDestruction> connectedTo_;
};
