#include "puzzle/car/SpecialCarFunctions.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/states/LevelStateManager.h"

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Log.h"

#include <cmath>

engine::Vec2 SpecialCarFunctions::CellSize(const LevelStateManager& level) {
  if (const engine::SpriteRenderer* grid = level.baseGrid.Get()) {
    const engine::Vec3 size = grid->bounds().extents * 2.0f;
    if (size.x > 0 && size.y > 0) return {size.x, size.y};
  }
  return {PuzzleTemplates::kCellPixels / 100.0f, PuzzleTemplates::kCellPixels / 100.0f};
}

bool SpecialCarFunctions::IsSnow(const engine::Handle<BaseFlatObject>& flatObject) {
  const BaseFlatObject* flat = flatObject.Get();
  if (flat == nullptr) return false;
  const engine::Object& object = flat->gameObject();
  return object.name() == PuzzleTemplates::kSnow || object.CompareTag(PuzzleTemplates::kSnow);
}

bool SpecialCarFunctions::TryGetSnow(const BoardState& board, engine::Vec2Int cell,
                                     engine::Handle<BaseFlatObject>& snow) {
  engine::Handle<BaseFlatObject> flat;
  if (!GridFunctions::TryGetFlatObject(board, cell, flat) || !IsSnow(flat)) {
    snow = {};
    return false;
  }
  snow = flat;
  return true;
}

bool SpecialCarFunctions::IsCone(const ObstacleHandle& obstacle) {
  const engine::Component* component = obstacle.IsValid() ? obstacle.component().Get() : nullptr;
  return component != nullptr && component->gameObject().CompareTag(kConeTag);
}

bool SpecialCarFunctions::IsUnderTarp(const CarController& car) {
  return (car.carState & GridGameObjects::CarState::UnderTarp) != GridGameObjects::CarState::None;
}

engine::Vec2Int SpecialCarFunctions::AheadOf(const CarController& car) {
  const engine::Vec2Int cell = car.currentPositionInArray;
  return {cell.x + static_cast<int>(std::lround(car.movingAxis.x)),
          cell.y - static_cast<int>(std::lround(car.movingAxis.y))};
}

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

Ulvren::CarColor SpecialCarFunctions::ColorOfCarTemplate(engine::Engine& eng, const std::string& templateKey) {
  engine::Assets& assets = eng.assets();
  engine::AssetHandle<engine::ObjectTemplate> loaded = assets.LoadAsync<engine::ObjectTemplate>(templateKey);
  Ulvren::CarColor colour = Ulvren::CarColor::None;
  if (loaded.WaitForCompletion() != nullptr) {
    // A hidden holder keeps the copy asleep: it subscribes to nothing and counts no colour.
    engine::Object& holder = eng.CreateObject("Template Reader");
    holder.SetActive(false);
    if (engine::Object* copy = assets.Instantiate(loaded, &holder)) {
      if (const CarController* car = copy->GetComponentInChildren<CarController>(true)) colour = car->Color.colorEnum;
      else engine::Log::Warning("the template {} has no car", templateKey);
    }
    eng.Destroy(&holder);
  } else {
    engine::Log::Warning("the car template {} could not be loaded", templateKey);
  }
  if (loaded.IsValid()) assets.Release(loaded);
  return colour;
}
