#pragma once
// Board look-ups the special cars and the roller share: what kind of piece a cell holds (snow underfoot, a cone), the colour a neighbour cell offers, and the colour of a car
// template.

#include "puzzle/board/BoardState.h"
#include "puzzle/board/ObstacleHandle.h"

#include "foundation/data/SharedEnums.h"

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <string>

class BaseFlatObject;
class CarController;

class SpecialCarFunctions {
 public:
  SpecialCarFunctions() = delete;

  // The tag cone obstacles carry; the clearing cars break only these.
  static inline const std::string kConeTag = "Cone";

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
  // The matching colour of a car template; None (logged) when the template cannot be read.
  static Ulvren::CarColor ColorOfCarTemplate(const std::string& templateKey);
};
