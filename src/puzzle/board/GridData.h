#pragma once
// One cell of the board: one slot per layer, each a handle to the board object on it. A slot names
// its object without owning it; every object writes itself into its own slot, moves it when it
// moves and clears it when it leaves the board. A destroyed object reads as absent.

#include "puzzle/board/ObstacleHandle.h"

#include "engine/core/Handle.h"

class Tiles;
class StartPoint;
class BaseFlatObject;
class BaseFunctionalGrid;
class CarController;

struct GridData {
  // The slots the movement sweep and the colour-run scan read on every cell come first, so that a
  // scan of the largest board reads as few cache lines as it can.
  engine::Handle<CarController> car;
  ObstacleHandle obstacle;
  engine::Handle<Tiles> baseTile;                     // absent for a hole
  engine::Handle<BaseFunctionalGrid> functionalGrid;  // arrow, lock or sleeper cell
  engine::Handle<StartPoint> startPoint;
  engine::Handle<BaseFlatObject> flatObject;  // grass, snow, helipad, sheep road, railway
};
