#pragma once
// A built level with hazards on its board, run up to its first turn: cars placed by the record
// can be given run counts, and the health check and the smog check can be raised by hand.

#include "puzzle/LevelFixture.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Random.h"

#include <algorithm>
#include <string>
#include <vector>

class HazardFixture : public LevelFixture {
 protected:
  using Kind = GridGameObjects::KindOfGameObject;

  // What the hazards raise for the level screen and the animations, with the object's id.
  struct Raised {
    std::vector<std::pair<std::string, int>> raises;
    std::vector<double> times;
    void Destroy(const bus::SceneObject& piece) { Add("destroy", piece); }
    void Pulse(const bus::SceneObject& piece) { Add("pulse", piece); }
    void Add(const std::string& what, const bus::SceneObject& piece) {
      raises.push_back({what, piece.instanceId()});
      times.push_back(engine::Engine::Get().time().time);
    }
    int Count(const std::string& what, int id) const {
      return static_cast<int>(std::count(raises.begin(), raises.end(), std::make_pair(what, id)));
    }
  };

  static std::shared_ptr<LevelSettings> Board(int columns, int rows, std::vector<GridGameObjects> placed) {
    auto record = MakeLevel(columns, rows);
    record->gridGameObjects = std::move(placed);
    return record;
  }

  // Builds the level and runs it through the intro to the first wait for a tap.
  void Start(std::shared_ptr<LevelsType> record) {
    Prepare(std::move(record));
    level().SetRandom(&random);
    EventBroker::StartDestroyAnimation.Subscribe(&raised, &Raised::Destroy);
    EventBroker::StartobjectiveScaleAnimation.Subscribe(&raised, &Raised::Pulse);
    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().waitForInputState; }, 60 * 20));
  }

  engine::Handle<CarController> CarAt(engine::Vec2Int cell) {
    engine::Handle<CarController> car;
    GridFunctions::TryGetCar(level().board, cell, car);
    return car;
  }
  // The car in `cell` stands in a run of `count` across found by this turn's match pass.
  void InRun(engine::Vec2Int cell, int count = 3) {
    engine::Handle<CarController> car = CarAt(cell);
    ASSERT_TRUE(car.IsValid()) << "no car at " << cell.x << "," << cell.y;
    car->horizontalListCount = count;
    level().horizontalList.push_back({car});
  }
  void ClearRuns() {
    level().horizontalList.clear();
    level().verticalList.clear();
    for (int x = 0; x < level().board.numberOfColumns(); ++x)
      for (int y = 0; y < level().board.numberOfRows(); ++y)
        if (engine::Handle<CarController> car = CarAt({x, y}); car.IsValid())
          car->horizontalListCount = car->verticalListCount = 0;
  }
  int Played(const std::string& sound) const { return static_cast<int>(busLog.Of("play " + sound).size()); }
  int Entries(const std::string& effect) {
    const auto& list = level().activeVFX;
    return static_cast<int>(std::count(list.begin(), list.end(), effect));
  }

  engine::Random random{7};
  Raised raised;
};
