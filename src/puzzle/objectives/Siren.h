#pragma once
// The flashing lights on a vehicle's roof. They come on when the level's opening animations end
// (OnAllAnimationsEnd; a vehicle made later never switches them on) and sit where the roof is for
// the vehicle's direction, following every direction change.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <vector>

class CarController;

class Siren : public engine::Component {
 public:
  engine::Handle<CarController> carController;  // the vehicle: a controller on this object or a parent unless set
  std::vector<engine::ObjectHandle> sirenParts;  // the light parts, hidden until the intro ends
  engine::Vec3 upPossition, downPossition, rightPossition, leftPossition;  // local positions per direction

  void StartAnimation();
  void ChangePossition();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  int directionConnection_ = 0;
  bool listening_ = false;
};
