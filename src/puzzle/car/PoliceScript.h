#pragma once
// The police car: it clears its whole line. On its first frame on the board it looks along its
// direction from its own cell to the first cell without a tile (a hole or the cell past the edge)
// and clears what it meets: coloured cars are destroyed, cones removed, snow melted, each cell
// after a delay that grows with its distance (the k-th cell, its own cell being the first, after
// k × destroySpeed seconds). It drives to that missing cell at constant speed and then removes
// itself. While it runs it holds the turn loop ("Police" in the effects, its id in the moving
// cars). The sweep never moves it: it has no Movement, and its colour must be None.

#include "puzzle/states/MovementCheckState.h"

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/time/Routine.h"

class CarController;
class Tiles;

class PoliceScript : public engine::Component {
 public:
  engine::Handle<engine::Animator> animator;          // "Down", "Left", "Up" or "Right"
  engine::Handle<CarController> carControllerScript;  // the own object's controller unless set
  engine::LayerMask carLayer;
  float speed = 0.08f;         // seconds per cell of the drive
  float destroySpeed = 0.06f;  // seconds per cell of the clearing delay
  int destroyCount = 0;        // cells scanned so far, the own cell included
  int instanceID = 0;
  engine::Handle<Tiles> lastTile;  // the last tile the scan met
  engine::Vec2Int currentPositionInArray;
  MovementCheckState::Direction currentDirection = MovementCheckState::Direction::Down;

  void Animation();
  // Scans the line, starts the clearing routines and the drive.
  void MoveCar();
  engine::Routine DestroyCar(engine::Handle<CarController> car);
  engine::Routine DestroyObstacle(engine::ObjectHandle obstacle);
  engine::Routine DestroySnow(int snowInstanceID);
  void DeactivateLastTileMask();

  bool isDriving() const { return holding_; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OnDriveEnd();
  engine::ObjectHandle EdgeMaskOfLastTile() const;
  engine::ObjectHandle activatedMask_;
  bool holding_ = false;  // "Police" and the car's id are listed
};
