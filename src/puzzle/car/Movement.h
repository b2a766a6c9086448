#pragma once
// Drives one car across the board. When the car is given a real move it joins MoveCars; on the
// raise of its direction it frees its cell, tweens off the board, onto a functional cell or up to
// the cell before a blocker, holds the turn loop through LevelStateManager::movingCars, and at
// arrival hands over: removal and exit score, the functional cell, or the car's special move.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/time/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

class CarController;
class LevelStateManager;

class Movement : public engine::Component {
 public:
  engine::Handle<CarController> carController;  // the own object's controller unless set
  engine::AnimationCurve MovementCurve;         // ease of a step onto a functional cell or to a blocker
  float MovementSpeed = 0.25f;                  // seconds of such a step, whatever its length
  float linearMovementSpeed = 0.08f;            // seconds per cell of a move off the board

  // One board cell in world units: twice the half-extents of the level's reference cell, (1, 1, 0)
  // without a level or reference cell.
  static engine::Vec3 CellSize();

  void RegisterCarASMovables();
  void Move(BoardDirection direction);
  void HappyReaction();
  void RemoveCarFromCurrenPossition();
  void TurnOnLastTileMask();
  void SetCarLayer();
  void OnMoveToEndFinish();
  void onMoveTowardsObstacleFinish();
  void OnMoveTowardsFunctionalGridFinish();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // The first steps of both arrivals on the board: smoke off, no longer moving, out of the moving
  // list, the new cell, all-zero details (which raise OnCarFristMove). nullptr, and nothing done,
  // without a car or a level.
  CarController* ArriveOnBoard(LevelStateManager*& level);

  int registration_ = 0;  // the connection to the car's OnRegisterCarASMovables
};
