#pragma once
// A piece of smog: an obstacle (its DynamicObstacle blocks the cell and breaks under runs) that
// the level's SmogController may grow into a free neighbouring cell at a turn start.
//
// On its first frame it joins SmogController::Instance()'s list; at the end of that frame it drops
// every direction whose neighbour is off the board or a hole, and the directions stay fixed from
// then on. When it is destroyed it leaves the list and counts as destroyed smog, which keeps the
// smog from spreading at the next turn start.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/time/Routine.h"

#include <vector>

class DynamicObstacle;

class Smog : public engine::Component {
 public:
  // The object's own obstacle unless set; its cell is the piece's cell.
  engine::Handle<DynamicObstacle> dynamicObstacle;
  // Steps the piece may still spread by, in board cells (y grows downwards).
  std::vector<engine::Vec2Int> activeDirections = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};

  engine::Vec2Int cell() const;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine DropClosedDirections();
  bool joined_ = false;
};
