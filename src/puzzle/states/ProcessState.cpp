#include "puzzle/states/ProcessState.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/car/CarDestruction.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace {

// The cell's car handle when its car can extend a colour stretch, else nullptr.
const engine::Handle<CarController>* MatchingCar(const BoardState& board, engine::Vec2Int cell) {
  const GridData* data = GridFunctions::GetCell(board, cell);
  if (data == nullptr || data->obstacle.IsValid()) return nullptr;
  const CarController* car = data->car.Get();
  return car != nullptr && car->Color.colorEnum != Ulvren::CarColor::None ? &data->car : nullptr;
}

// One line: `cellAt(k)` for k from 0 to count − 1; `close` ends a stretch. The stretch is one
// buffer reused from line to line, so a pass allocates only for the runs it keeps.
template <class CellAt, class Close>
void ScanLine(const BoardState& board, int count, CellAt&& cellAt, Close&& close) {
  static thread_local ProcessState::Run stretch;
  stretch.clear();
  auto end = [&] {
    close(stretch);
    stretch.clear();
  };
  for (int k = 0; k < count; ++k) {
    const engine::Handle<CarController>* car = MatchingCar(board, cellAt(k));
    if (car == nullptr) {
      end();
      continue;
    }
    if (!stretch.empty()) {
      const CarController* first = stretch.front().Get();
      if (first == nullptr || first->Color.colorEnum != car->Get()->Color.colorEnum) end();
    }
    stretch.push_back(*car);
  }
  end();
}

}  // namespace

void ProcessState::StateEnter(LevelStateManager&) { carsMatched = false; }

void ProcessState::StateUpdate(LevelStateManager& manager) {
  manager.horizontalList.clear();
  manager.verticalList.clear();
  ColorMatchCheck(manager);
  // The obstacles read this pass's counts before any car goes.
  EventBroker::CallOnHealthCheck();
  DestroyCarsInARow(manager);
  if (carsMatched) {
    ++manager.numberOfconsecutiveMatches;
    manager.GoToState(&manager.vfxState, &manager.MovementCheckState);
  } else {
    manager.GoToState(&manager.vfxState, nullptr);
  }
}

void ProcessState::DestroyCarsInARow(LevelStateManager& manager) {
  using Objective = Ulvren::LevelData::Objective;
  auto objectiveStep = [&](Objective objective, const Run& run) {
    if (objective == Objective::Ice) SnowCheck(manager, run);
    else if (objective == Objective::Grass) GrassCheck(manager, run);
  };
  // Copies: removal and the objective steps may change the lists.
  const std::vector<Run> horizontal = manager.horizontalList;
  const std::vector<Run> vertical = manager.verticalList;
  for (const std::vector<Run>* runs : {&horizontal, &vertical}) {
    for (const Run& run : *runs) {
      ShowMatchScore(manager, run);
      PlayMatchSound(manager, run);
      objectiveStep(manager.currentLevelObjective, run);
      if (manager.numberOfSecondObjectives != 0) objectiveStep(manager.currentLevelSecondObjective, run);
    }
  }
  for (const std::vector<Run>* runs : {&horizontal, &vertical}) {
    for (const Run& run : *runs) {
      for (const engine::Handle<CarController>& handle : run) {
        CarController* car = handle.Get();
        if (car == nullptr) continue;
        if (CarDestruction* removal = car->carDestructionScript.Get()) removal->DestoryCarOnColorMatch(0);
      }
      carsMatched = true;
    }
  }
}

void ProcessState::SnowCheck(LevelStateManager& manager, const Run& run) {
  for (const engine::Handle<CarController>& handle : run) {
    const CarController* car = handle.Get();
    if (car == nullptr) continue;
    engine::Handle<BaseFlatObject> flat;
    if (!GridFunctions::TryGetFlatObjectOfKind(manager.board, car->currentPositionInArray, PuzzleTemplates::kSnow, flat))
      continue;
    engine::Log::Info("snow melts under a run at {},{}", car->currentPositionInArray.x, car->currentPositionInArray.y);
    EventBroker::CallOnDestroySnow(flat->gameObject().GetInstanceID());
  }
}

void ProcessState::GrassCheck(LevelStateManager& manager, const Run& run) {
  bool touchesGrass = false;
  for (const engine::Handle<CarController>& handle : run) {
    const CarController* car = handle.Get();
    engine::Handle<BaseFlatObject> flat;
    if (car != nullptr &&
        GridFunctions::TryGetFlatObjectOfKind(manager.board, car->currentPositionInArray, PuzzleTemplates::kGrass, flat))
      touchesGrass = true;
  }
  if (!touchesGrass) return;
  const int columns = manager.board.numberOfColumns();
  for (const engine::Handle<CarController>& handle : run) {
    const CarController* car = handle.Get();
    if (car == nullptr) continue;
    const engine::Vec2Int cell = car->currentPositionInArray;
    engine::Handle<BaseFlatObject> flat;
    if (GridFunctions::TryGetFlatObject(manager.board, cell, flat)) continue;
    engine::ObjectHandle tile;
    engine::Vec3 at = car->gameObject().transform().position();
    if (GridFunctions::TryGetTile(manager.board, cell, tile)) at = tile->transform().position();
    engine::ObjectHandle grass = manager.Instantiation(manager.grass, at, engine::Vec3());
    if (!grass.IsValid()) {
      engine::Log::Warning("grass could not spread to {},{}", cell.x, cell.y);
      continue;
    }
    EventBroker::CallOnSetDefaultValuesOnLoad(grass->GetInstanceID(), BoardDirection::Top, cell,
                                              cell.x + cell.y * columns);
    const engine::Vec3 carAt = car->gameObject().transform().position();
    EventBroker::CallShowScoreNumberAtLocation(25, carAt, engine::Color::white());
    EventBroker::CallMoveObjectAnimation(carAt, Ulvren::LevelData::Objective::Grass, 1);
  }
}

void ProcessState::StateExit(LevelStateManager&) {}

void ProcessState::ColorMatchCheck(LevelStateManager& manager) {
  VerticalColorMatch(manager);
  HorizontalColorMatch(manager);
  manager.board.matchingXs = 0;
  manager.board.matchingYs = 0;
}

void ProcessState::VerticalColorMatch(LevelStateManager& manager) {
  const BoardState& board = manager.board;
  GridFunctions::ForEachMarkedLine(board.matchingXs, board.numberOfColumns(), [&](int column) {
    ScanLine(
        board, board.numberOfRows(), [&](int row) { return engine::Vec2Int(column, row); },
        [&](Run& cars) { return RegisterVerticalColorData(manager, cars); });
  });
}

void ProcessState::HorizontalColorMatch(LevelStateManager& manager) {
  const BoardState& board = manager.board;
  GridFunctions::ForEachMarkedLine(board.matchingYs, board.numberOfRows(), [&](int row) {
    ScanLine(
        board, board.numberOfColumns(), [&](int column) { return engine::Vec2Int(column, row); },
        [&](Run& cars) { return RegisterHorizontalColorData(manager, cars); });
  });
}

ProcessState::Run ProcessState::RegisterVerticalColorData(LevelStateManager& manager, Run& cars) {
  const int n = static_cast<int>(cars.size());
  if (n > 2) {
    manager.verticalList.push_back(cars);
    EventBroker::CallOnResetLifeTime();
  }
  for (const engine::Handle<CarController>& car : cars)
    if (CarController* c = car.Get()) c->verticalListCount = n;
  return {};
}

ProcessState::Run ProcessState::RegisterHorizontalColorData(LevelStateManager& manager, Run& cars) {
  const int n = static_cast<int>(cars.size());
  if (n > 2) {
    manager.horizontalList.push_back(cars);
    EventBroker::CallOnResetLifeTime();
  }
  for (const engine::Handle<CarController>& car : cars)
    if (CarController* c = car.Get()) c->horizontalListCount = n;
  return {};
}

void ProcessState::ShowMatchScore(LevelStateManager& manager, const Run& run) {
  const int g = ++manager.numberOfCarGroupsMatched;
  const int n = static_cast<int>(run.size());
  engine::Vec3 sum;
  engine::Color colour;
  int counted = 0;
  for (const engine::Handle<CarController>& handle : run) {
    const CarController* car = handle.Get();
    if (car == nullptr) continue;
    if (counted++ == 0) colour = car->Color.color;
    const engine::Vec3 p = car->gameObject().transform().position();
    sum = engine::Vec3(sum.x + p.x, sum.y + p.y, 0);
  }
  const engine::Vec3 mean = counted > 0 ? engine::Vec3(sum.x / counted, sum.y / counted, 0) : engine::Vec3();
  EventBroker::CallShowScoreNumberAtLocation(g * n * (10 * n + 20), mean, colour);
}

void ProcessState::PlayMatchSound(LevelStateManager& manager, const Run& run) {
  const size_t n = run.size();
  if (n == 3) {
    EventBroker::CallPlaySoundGroup("MATCH3-GROUP");
    if (manager.Rng().Range(1, 6) == 1) EventBroker::CallPlayCheeringGroup("CHEERING-GROUP");
  } else if (n == 4) {
    EventBroker::CallPlaySound("MATCH4");
    EventBroker::CallPlayCheeringGroup("CHEERING-GROUP");
    if (EventBroker::CallGetSpecialCar(Ulvren::SpecialCarType::Joker) != -1) manager.reward = manager.rainbowCar;
  } else if (n >= 5) {
    EventBroker::CallPlaySound("MATCH5");
    EventBroker::CallPlayCheeringGroup("CHEERING-GROUP");
    EventBroker::CallAddCarToCarListWithAnimation(5);
  }
}
