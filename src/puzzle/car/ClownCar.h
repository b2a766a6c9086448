#pragma once
// The clown car: it enters like any car and, when it first comes to rest, clears the four cells
// around it at the end of that frame (coloured cars are destroyed whatever their state, cones
// break, snow melts, and the snow under the clown too) and then removes itself. Cars of no colour
// and every other obstacle are left alone.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/time/Routine.h"

#include <string>

class CarController;

class ClownCar : public engine::Component {
 public:
  engine::Handle<CarController> carControllerScript;  // the own object's controller unless set
  engine::LayerMask iceLayer;
  std::string particle;  // template of the burst shown on each of the five cells; "" for none

  void SpecialMove();
  engine::Routine CrossCheck();
  void RightNeighborDetector();
  void LeftNeighborDetector();
  void TopNeighborDetector();
  void BottomNeighborDetector();
  void destoyIceOnCurrentPossition();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void ClearNeighbour(engine::Vec2Int step);
  void Leave();
  int connection_ = 0;
  bool started_ = false;
};
