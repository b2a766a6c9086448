#pragma once
// The old movement interface of a car. It carries no behaviour; OnFunctionalGrid still names it
// as its last argument, which is always empty.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/Component.h"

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
