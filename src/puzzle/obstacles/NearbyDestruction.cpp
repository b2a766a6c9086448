/*
 * Turns the match pass's results into a single signal for an obstacle beside a run. The health
 * check event leads to ProximityCheck, which tests the cars around the cell with Qualifies and
 * fires at the first that passes. Separately, enabling and disabling keep the obstacle's colour in
 * the board's colour counter.
 */
#include "puzzle/obstacles/NearbyDestruction.h"

#include "puzzle/board/ColorFunctions.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include <algorithm>
#include <vector>

namespace {

bool InARun(const RunList& runs, int carId) {
  return std::any_of(runs.begin(), runs.end(), [carId](const auto& run) {
    return std::any_of(run.begin(), run.end(), [carId](const auto& car) { return car.instanceId() == carId; });
  });
}

}  // namespace

void NearbyDestruction::Awake() { EventBroker::OnHealthCheck.Subscribe(this, &NearbyDestruction::ProximityCheck); }

void NearbyDestruction::OnEnable() {
  if (counted_ || targetColor == Ulvren::CarColor::None) return;
  if (LevelStateManager* level = LevelStateManager::Instance()) {
    ColorFunctions::AddToColor(level->board, targetColor);
    // Set only after the colour was really added, so OnDisable subtracts exactly what was counted
    // and a repeated call changes nothing.
    counted_ = true;
  }
}

void NearbyDestruction::OnDisable() {
  if (!counted_) return;
  counted_ = false;
  if (LevelStateManager* level = LevelStateManager::Instance()) ColorFunctions::SubtractFromColor(level->board, targetColor);
}

void NearbyDestruction::OnDestroy() {
  EventBroker::OnHealthCheck.Unsubscribe(this, &NearbyDestruction::ProximityCheck);
  OnDisable();
}

bool NearbyDestruction::Qualifies(const LevelStateManager& level, const CarController& car, Ulvren::CarColor colour) {
  if (colour != Ulvren::CarColor::None && car.Color.colorEnum != colour) return false;
  const int id = car.GetInstanceID();
  // Count and list must agree in the same direction: a horizontal count of 3 does not help a car
  // found only in a vertical run.
  return (car.horizontalListCount > 2 && InARun(level.horizontalList, id)) ||
         (car.verticalListCount > 2 && InARun(level.verticalList, id));
}

void NearbyDestruction::ProximityCheck() {
  const LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  const engine::Vec2Int at = currenPossitionInArray;
  const engine::Vec2Int neighbours[] = {{at.x + 1, at.y}, {at.x - 1, at.y}, {at.x, at.y - 1}, {at.x, at.y + 1}};
  for (const engine::Vec2Int cell : neighbours) {
    engine::Handle<CarController> car;
    if (!GridFunctions::TryGetCar(level->board, cell, car)) continue;
    if (!Qualifies(*level, *car, targetColor)) continue;
    OnDestruction();
    // Two qualifying neighbours still give one firing, and no member is touched after listeners
    // that may have removed the piece.
    return;
  }
}
