#pragma once
// Board look-ups the special cars and the roller share: the cell size, what kind of piece a cell
// holds (snow underfoot, a cone), the colour a neighbour cell offers, and the colour of a car
// template read without bringing the car to life.

#include "puzzle/board/BoardState.h"
#include "puzzle/board/ObstacleHandle.h"

#include "foundation/data/SharedEnums.h"

#include "engine/Handle.h"
#include "engine/Math.h"

#include <string>

class BaseFlatObject;
class CarController;
class LevelStateManager;

namespace engine {
class Engine;
}

class SpecialCarFunctions {
 public:
  SpecialCarFunctions() = delete;

  // The tag cone obstacles carry; the clearing cars break only these.
  static inline const std::string kConeTag = "Cone";

  // One cell's size in world units: twice the reference cell's half-extents (1.28 × 1.28 when the
  // level has no reference cell).
  static engine::Vec2 CellSize(const LevelStateManager& level);
  // True when the flat object is a snow piece.
  static bool IsSnow(const engine::Handle<BaseFlatObject>& flatObject);
  // The snow piece lying in a cell, if any.
  static bool TryGetSnow(const BoardState& board, engine::Vec2Int cell, engine::Handle<BaseFlatObject>& snow);
  // True when the obstacle's object is tagged as a cone.
  static bool IsCone(const ObstacleHandle& obstacle);
  static bool IsUnderTarp(const CarController& car);
  // The cell in front of the car (its moving axis has y pointing up; rows grow downward).
  static engine::Vec2Int AheadOf(const CarController& car);
  // The colour a cell offers: its car's colour unless None (and, with `tarpCounts`, unless the car
  // is under a tarp); with no car, the target colour of a breaking obstacle there. None otherwise.
  static Ulvren::CarColor ColorOfCell(const BoardState& board, engine::Vec2Int cell, bool tarpCounts);
  // The matching colour of a car template, read from a copy built under a hidden holder so that
  // none of its components wakes; None (logged) when the template cannot be read.
  static Ulvren::CarColor ColorOfCarTemplate(engine::Engine& eng, const std::string& templateKey);
};
