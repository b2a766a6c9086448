#pragma once
// The tow truck: it enters like any car and, when it first comes to rest, starts its work
// animation and holds the turn loop ("TowTruckAnimation" in the effects, this component's id in
// the moving cars) until it is gone. The animation's clips call, by clip event:
//   "EliminateTheColor": picks a colour from the cells ahead, right, left, below and above (a
//     car's colour, or a breaking obstacle's colour), else the colour of the car that would enter
//     last, and sends every car of that colour not under a tarp a laser that destroys it;
//   "DestroyCar": takes the truck itself off the board.

#include "foundation/data/SharedEnums.h"

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/Animator.h"
#include "engine/core/Handle.h"

#include <string>

class CarController;

class TowTruckScript : public engine::AnimationEventReceiver {
 public:
  engine::Handle<CarController> carControllerScript;  // the own object's controller unless set
  engine::Handle<engine::Animator> animator;          // the work animation, enabled when the truck acts
  std::string specialMoveEffect;                      // template of the laser
  std::string rightAnimation, leftAnimation, upAnimation, downAnimation;

  void SpecialMove();
  // Plays the work for the truck's direction; false when there is none to play.
  bool Animation();
  // The colour goes: answers the colour sent (None when nothing gave one and nothing was sent).
  Ulvren::CarColor EliminateTheColor();

  bool hasActed() const { return acted_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Leave();
  int connection_ = 0;
  bool acted_ = false;
};
