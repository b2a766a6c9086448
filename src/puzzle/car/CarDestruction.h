#pragma once
// Takes a car off the board, by one of three roads: the exit (the car drove off the board: the
// exit is scored, an objective car credits its objective, the car is released), the colour match
// (a locked car loses a lock, any other car is destroyed) and the destroy road of the clearing
// effects (clown, police, tow-truck laser, roller), which sends the turn loop to wait for effects
// and sweep again from Down. It also answers the tow truck's colour elimination, and when the car
// goes it keeps the colour counts and the car queue in step with the board.

#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/time/Routine.h"

class CarController;

class CarDestruction : public engine::Component {
 public:
  engine::Handle<CarController> carControllerScript;  // the own object's controller unless set
  int objectiveIconScale = 1;
  bool destroyed = false;  // the exit was handled

  void DestroyCarOnExit();
  void DestoryCarOnColorMatch(float time);
  void DestroyCar(float time);
  void RemoveCarFromCurrenPossition();
  void CheckColorElimination(Ulvren::CarColor color, engine::Vec2 eliminatorPossition, const bus::SceneObject& effect);
  engine::Routine ReleaseAfterDelay(float delay);

 protected:
  void Awake() override;
  void OnDestroy() override;
};
