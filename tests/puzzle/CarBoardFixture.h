#pragma once
// A running level with an empty board, reached its wait state, on which tests place cars of the
// real templates themselves, and a recorder of what the cars raise on the bus.

#include "puzzle/LevelFixture.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/car/CarDestruction.h"
#include "puzzle/car/Movement.h"

#include <string>
#include <vector>

struct CarBusLog {
  std::vector<int> scores;
  std::vector<engine::Vec3> scorePlaces;
  std::vector<std::string> sounds;
  int trails = 0;
  void Score(int number, engine::Vec3 place, engine::Color) {
    scores.push_back(number);
    scorePlaces.push_back(place);
  }
  void Sound(const std::string& name) { sounds.push_back(name); }
  void Trail(engine::Vec2) { ++trails; }
  int Count(const std::string& sound) const {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
  }
};

class CarBoardFixture : public LevelFixture {
 protected:
  using State = GridGameObjects::CarState;

  // A level of `columns` × `rows` with the given holes, played to its wait state.
  void Open(int columns, int rows, const std::vector<engine::Vec2Int>& holes = {}) {
    auto record = MakeLevel(columns, rows);
    for (engine::Vec2Int hole : holes) record->removeGrids.push_back({hole});
    Play(record);
    ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().waitForInputState; }, 900));
    level().SetRandom(&random);
    EventBroker::ShowScoreNumberAtLocation.Subscribe(&cars, &CarBusLog::Score);
    EventBroker::PlaySound.Subscribe(&cars, &CarBusLog::Sound);
    EventBroker::PlaySoundGroup.Subscribe(&cars, &CarBusLog::Sound);
    EventBroker::PlayPositiveGroup.Subscribe(&cars, &CarBusLog::Sound);
    EventBroker::MoveCounterTrail.Subscribe(&cars, &CarBusLog::Trail);
  }

  engine::Vec3 WorldOf(engine::Vec2Int cell) {
    engine::ObjectHandle tile;
    if (GridFunctions::TryGetTile(level().board, cell, tile)) return tile->transform().position();
    return GridFunctions::CellToWorld(cell, this->cell());
  }

  // A car of template `key` placed in `cell` the way the builder (or, with canMove, a start point)
  // places one.
  engine::Handle<CarController> Place(const std::string& key, engine::Vec2Int cell, BoardDirection direction,
                                      bool canMove = false, State state = State::None, int locks = 0) {
    engine::Object* object = eng.assets().InstantiateAsync(key).WaitForCompletion();
    EXPECT_NE(object, nullptr) << key;
    if (object == nullptr) return {};
    object->transform().SetPosition(WorldOf(cell));
    EventBroker::CallOnSetDefaultValuesOnLoad(object->GetInstanceID(), direction, cell,
                                              GridFunctions::ObjectSortingOrder(cell, level().board.numberOfColumns()),
                                              canMove, state, locks, Ulvren::CarColor::None);
    return engine::MakeHandle(object->GetComponent<CarController>());
  }

  engine::Handle<CarController> CarAt(engine::Vec2Int cell) {
    engine::Handle<CarController> car;
    GridFunctions::TryGetCar(level().board, cell, car);
    return car;
  }

  // Runs the turn loop from the sweep until it waits for the player again.
  bool SweepToWait(double seconds = 10) {
    level().GoToState(&level().MovementCheckState, nullptr);
    return eng.RunUntil([&] { return level().currentState == &level().waitForInputState; },
                        static_cast<int>(seconds * 60));
  }

  // One direction of the sweep by hand: the scan, then the move.
  void Drive(BoardDirection direction) {
    MovementCheckState::ScanDirection(level().board, direction);
    EventBroker::CallMoveCars(direction);
  }

  engine::Random random{7};
  CarBusLog cars;
};
