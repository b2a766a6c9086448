/*
 * Waits for the car's first OnSpecialMove, clears the cross of cells around it and ends by
 * destroying the clown itself. SpecialMove lets one run through and starts CrossCheck, which works
 * at the end of the frame: sound and bursts, the four neighbours, the snow underneath, then the
 * turn state and its own DestroyCar. Neighbouring cars go through their own CarDestruction, cones
 * and snow through the bus.
 */
#include "puzzle/car/ClownCar.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/car/CarDestruction.h"
#include "puzzle/car/Movement.h"
#include "puzzle/car/SpecialCarFunctions.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

void ClownCar::Awake() {
  if (!carControllerScript.IsValid()) carControllerScript = engine::MakeHandle(GetComponent<CarController>());
  if (CarController* car = carControllerScript.Get()) connection_ = car->OnSpecialMove.Connect([this] { SpecialMove(); });
}

void ClownCar::OnDestroy() { Leave(); }

void ClownCar::Leave() {
  // Called from both CrossCheck and OnDestroy; 0 means there is no callback left to take out.
  if (connection_ == 0) return;
  if (CarController* car = carControllerScript.Get()) car->OnSpecialMove.Disconnect(connection_);
  connection_ = 0;
}

void ClownCar::SpecialMove() {
  // A second rest in the same frame must not clear the cross twice.
  if (started_) return;
  started_ = true;
  StartRoutine([this] { return CrossCheck(); });
}

engine::Routine ClownCar::CrossCheck() {
  // OnSpecialMove can come before Movement::SetCarLayer has written the clown into its cell; by
  // the end of the frame that is done.
  co_await engine::WaitForEndOfFrame();
  CarController* car = carControllerScript.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) co_return;

  EventBroker::CallPlaySound("MULLAH-WORK-SPECIAL");
  if (!particle.empty()) {
    const engine::Vec3 size = Movement::CellSize();
    const engine::Vec3 here = transform().position();
    const engine::Vec3 offsets[] = {{0, 0, 0}, {size.x, 0, 0}, {-size.x, 0, 0}, {0, size.y, 0}, {0, -size.y, 0}};
    for (const engine::Vec3& offset : offsets) level->Instantiation(particle, here + offset, {0, 0, 0});
  }

  RightNeighborDetector();
  LeftNeighborDetector();
  TopNeighborDetector();
  BottomNeighborDetector();
  destoyIceOnCurrentPossition();

  level->GoToState(&level->vfxState, &level->MovementCheckState);
  if (CarDestruction* destruction = GetComponent<CarDestruction>()) destruction->DestroyCar(0);
  Leave();
}

void ClownCar::RightNeighborDetector() { ClearNeighbour({1, 0}); }
void ClownCar::LeftNeighborDetector() { ClearNeighbour({-1, 0}); }
// Rows grow downwards in the array, so up is y - 1: for a clown at (3,2) this is (3,1).
void ClownCar::TopNeighborDetector() { ClearNeighbour({0, -1}); }
void ClownCar::BottomNeighborDetector() { ClearNeighbour({0, 1}); }

void ClownCar::ClearNeighbour(engine::Vec2Int step) {
  const CarController* self = carControllerScript.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (self == nullptr || level == nullptr) return;
  const BoardState& board = level->board;
  // At column 0 a step left gives -1, so the lookups below must answer false for a cell off the
  // board.
  const engine::Vec2Int cell(self->currentPositionInArray.x + step.x, self->currentPositionInArray.y + step.y);

  engine::Handle<CarController> car;
  ObstacleHandle obstacle;
  if (GridFunctions::TryGetCar(board, cell, car)) {
    // A car without colour ends the choice too: the cone test is reached only when the cell holds
    // no car.
    if (car->Color.colorEnum != Ulvren::CarColor::None)
      if (CarDestruction* destruction = car->gameObject().GetComponent<CarDestruction>()) destruction->DestroyCar(0);
  } else if (GridFunctions::TryGetObstacle(board, cell, obstacle) && SpecialCarFunctions::IsCone(obstacle)) {
    EventBroker::CallDestroyAnimation(obstacle.component()->gameObject().handle());
  }
  // Snow is looked for whatever the branches above did, as it can lie under a car.
  engine::Handle<BaseFlatObject> snow;
  if (SpecialCarFunctions::TryGetSnow(board, cell, snow)) EventBroker::CallOnDestroySnow(snow->gameObject().GetInstanceID());
}

void ClownCar::destoyIceOnCurrentPossition() {
  const CarController* self = carControllerScript.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (self == nullptr || level == nullptr) return;
  engine::Handle<BaseFlatObject> snow;
  if (SpecialCarFunctions::TryGetSnow(level->board, self->currentPositionInArray, snow))
    EventBroker::CallOnDestroySnow(snow->gameObject().GetInstanceID());
}
