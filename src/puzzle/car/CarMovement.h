#pragma once
// The old movement interface of a car. It carries no behaviour; OnFunctionalGrid still names it
// as its last argument, which is always empty.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"

class CarMovement : public engine::Component {
 public:
  virtual void CheckTransiton() {}
  virtual void CheckIfReadyToMove(BoardDirection) {}
  virtual void ProximityChcek() {}
  virtual void LongDistanceCheck() {}
  virtual void SendMovementDetails(int, int, BoardDirection) {}
  virtual void ReceiveMovementDetails(int, const ForwardRayDetails&) {}
  virtual void StartTransition(BoardDirection) {}
};

// The old movement family, kept for the car templates that still name them; none of them acts.
class CarMovement1X1 : public CarMovement {};
class CarMovement2X2 {};

// Listens for a destination search that the game never asks for: nothing raises its two members.
class NewCarMovement : public CarMovement {
 public:
  void MovementCheck(BoardDirection) {}
  void StartMoving(BoardDirection) {}

 protected:
  void Awake() override;
  void OnDestroy() override;
};
