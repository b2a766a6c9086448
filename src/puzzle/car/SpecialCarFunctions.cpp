/*
 * Answers read-only questions about cells, cars and templates for the special cars. The colour
 * queries report None when there is nothing to take, so a caller can try one cell after another.
 * Nothing here keeps state.
 */
#include "puzzle/car/SpecialCarFunctions.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/car/CarTemplateRecord.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/obstacles/DynamicObstacle.h"

#include <cmath>

bool SpecialCarFunctions::TryGetSnow(const BoardState& board, engine::Vec2Int cell,
                                     engine::Handle<BaseFlatObject>& snow) {
  return GridFunctions::TryGetFlatObjectOfKind(board, cell, PuzzleTemplates::kSnow, snow);
}

bool SpecialCarFunctions::IsCone(const ObstacleHandle& obstacle) {
  const engine::Component* component = obstacle.IsValid() ? obstacle.component().Get() : nullptr;
  return component != nullptr && component->gameObject().CompareTag(kConeTag);
}

bool SpecialCarFunctions::IsUnderTarp(const CarController& car) {
  // A bit test, since other state flags may be set as well.
  return (car.carState & GridGameObjects::CarState::UnderTarp) != GridGameObjects::CarState::None;
}

// movingAxis has y pointing up while rows grow downward, hence the minus: an axis of (0, -1) at
// (3, 4) gives (3, 5). Rounding keeps 0.99 from being cut to 0.
engine::Vec2Int SpecialCarFunctions::AheadOf(const CarController& car) {
  const engine::Vec2Int cell = car.currentPositionInArray;
  return {cell.x + static_cast<int>(std::lround(car.movingAxis.x)),
          cell.y - static_cast<int>(std::lround(car.movingAxis.y))};
}

// A car decides the answer alone: even one without colour hides an obstacle in the same cell.
Ulvren::CarColor SpecialCarFunctions::ColorOfCell(const BoardState& board, engine::Vec2Int cell, bool tarpCounts) {
  using Ulvren::CarColor;
  engine::Handle<CarController> car;
  if (GridFunctions::TryGetCar(board, cell, car)) {
    const CarColor colour = car->Color.colorEnum;
    if (colour == CarColor::None || (tarpCounts && IsUnderTarp(*car))) return CarColor::None;
    return colour;
  }
  engine::Handle<DynamicObstacle> obstacle;
  if (GridFunctions::TryGetDynamicObstacle(board, cell, obstacle)) return obstacle->targetColor;
  return CarColor::None;
}

Ulvren::CarColor SpecialCarFunctions::ColorOfCarTemplate(const std::string& templateKey) {
  CarTemplateRecord record;
  return CarTemplateRecord::Read(templateKey, record) ? record.color.colorEnum : Ulvren::CarColor::None;
}
