#pragma once
// A level built by the real builder from a few placed pieces, with the steps of a match pass that
// the obstacles answer: the run scan over every line, then the health check. Records the scale
// pulses and shrink animations the obstacles ask for.

#include "puzzle/LevelFixture.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/obstacles/NearbyDestruction.h"
#include "puzzle/states/ProcessState.h"

#include <functional>
#include <memory>

struct ObstacleEffects {
  std::vector<int> pulses;    // objects asked to pulse
  std::vector<int> shrinks;   // objects asked to shrink and go
  void Pulse(const bus::SceneObject& o) { pulses.push_back(o.instanceId()); }
  void Shrink(const bus::SceneObject& o) { shrinks.push_back(o.instanceId()); }
};

class ObstacleFixture : public LevelFixture {
 protected:
  using Kind = GridGameObjects::KindOfGameObject;

  static GridGameObjects Piece(Kind kind, int x, int y, Ulvren::CarColor colour = Ulvren::CarColor::None,
                               BoardDirection direction = BoardDirection::Down, int size = 0) {
    GridGameObjects placed = Placed(kind, x, y, 0, direction);
    placed.color = colour;
    placed.size = size;
    return placed;
  }

  // Builds a `columns` × `rows` level holding `pieces` and runs the build frame.
  void Build(int columns, int rows, std::vector<GridGameObjects> pieces,
             const std::function<void(LevelSettings&)>& tweak = {}) {
    auto record = MakeLevel(columns, rows);
    record->gridGameObjects = std::move(pieces);
    if (tweak) tweak(*record);
    Play(record);
    EventBroker::StartobjectiveScaleAnimation.Subscribe(&effects, &ObstacleEffects::Pulse);
    EventBroker::StartDestroyAnimation.Subscribe(&effects, &ObstacleEffects::Shrink);
  }

  // The part of a match pass the obstacles see: fresh run lists, every line scanned, the check.
  // The masks name the lines scanned (all of them unless given).
  void Pass(uint32_t columns = ~0u, uint32_t rows = ~0u) {
    level().horizontalList.clear();
    level().verticalList.clear();
    level().board.matchingXs = columns;
    level().board.matchingYs = rows;
    ProcessState::ColorMatchCheck(level());
    EventBroker::CallOnHealthCheck();
  }

  engine::Handle<DynamicObstacle> ObstacleAt(engine::Vec2Int cell) {
    engine::Handle<DynamicObstacle> obstacle;
    GridFunctions::TryGetDynamicObstacle(level().board, cell, obstacle);
    return obstacle;
  }
  engine::Handle<CarController> CarAt(engine::Vec2Int cell) {
    engine::Handle<CarController> car;
    GridFunctions::TryGetCar(level().board, cell, car);
    return car;
  }
  // Counts the firings of the NearbyDestruction on `obstacle`'s object.
  std::shared_ptr<int> CountFirings(engine::Object& obstacle) {
    auto count = std::make_shared<int>(0);
    obstacle.GetComponent<NearbyDestruction>()->OnDestruction.Connect([count] { ++*count; });
    return count;
  }
  // Takes a car off the board at once, as a removal would.
  void TakeAway(engine::Vec2Int cell) {
    GridData* data = GridFunctions::GetCell(level().board, cell);
    if (CarController* car = data->car.Get()) eng.Destroy(&car->gameObject());
    data->car.Reset();
  }

  ObstacleEffects effects;
};
