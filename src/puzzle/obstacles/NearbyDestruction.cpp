#include "puzzle/obstacles/NearbyDestruction.h"

#include "puzzle/board/ColorFunctions.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include <array>

void NearbyDestruction::Awake() { EventBroker::OnHealthCheck.Subscribe(this, &NearbyDestruction::ProximityCheck); }

void NearbyDestruction::OnEnable() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || targetColor == Ulvren::CarColor::None || counted_) return;
  ColorFunctions::AddToColor(level->board, targetColor);
  counted_ = true;
}

void NearbyDestruction::OnDisable() {
  if (!counted_) return;
  counted_ = false;
  if (LevelStateManager* level = LevelStateManager::Instance()) ColorFunctions::SubtractFromColor(level->board, targetColor);
}

void NearbyDestruction::OnDestroy() {
  EventBroker::OnHealthCheck.Unsubscribe(this, &NearbyDestruction::ProximityCheck);
}

void NearbyDestruction::ProximityCheck() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  const engine::Vec2Int at = currenPossitionInArray;
  const std::array<engine::Vec2Int, 4> around = {engine::Vec2Int(at.x + 1, at.y), engine::Vec2Int(at.x - 1, at.y),
                                                  engine::Vec2Int(at.x, at.y - 1), engine::Vec2Int(at.x, at.y + 1)};
  for (const engine::Vec2Int& cell : around) {
    engine::Handle<CarController> car;
    if (!GridFunctions::TryGetCar(level->board, cell, car)) continue;
    if (targetColor != Ulvren::CarColor::None && car->Color.colorEnum != targetColor) continue;
    if (car->horizontalListCount <= 2 && car->verticalListCount <= 2) continue;
    OnDestruction();
    return;
  }
}
