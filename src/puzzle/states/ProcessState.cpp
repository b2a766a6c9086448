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

#include <utility>
#include <vector>

namespace {

// One cell as the colour scan reads it: the car standing there with no obstacle over it, and the
// colour it matches (None for no car).
struct ScanCell {
  const engine::Handle<CarController>* handle = nullptr;
  CarController* car = nullptr;
  Ulvren::CarColor colour = Ulvren::CarColor::None;
};

// The cells of the marked lines, column by column (x · rows + y), read from the board once and
// scanned down the columns and along the rows: a pass goes through each cell's record and car
// once instead of once per direction. One buffer serves every pass, so reading allocates nothing
// once it has held the largest board.
struct ScanCells {
  std::vector<ScanCell> cells;
  int rows = 0;
  const ScanCell& at(int column, int row) const { return cells[static_cast<size_t>(column * rows + row)]; }
};

ScanCells& ReadMarkedCells(const BoardState& board) {
  static thread_local ScanCells read;
  const int columns = board.numberOfColumns();
  read.rows = board.numberOfRows();
  read.cells.resize(static_cast<size_t>(columns * read.rows));
  for (int x = 0; x < columns; ++x) {
    const bool columnMarked = (board.matchingXs >> (x & 31)) & 1u;
    for (int y = 0; y < read.rows; ++y) {
      if (!columnMarked && !((board.matchingYs >> (y & 31)) & 1u)) continue;
      ScanCell& cell = read.cells[static_cast<size_t>(x * read.rows + y)];
      const GridData* data = GridFunctions::GetCell(board, engine::Vec2Int(x, y));
      cell.car = data != nullptr && !data->obstacle.IsValid() ? data->car.Get() : nullptr;
      cell.handle = cell.car != nullptr ? &data->car : nullptr;
      cell.colour = cell.car != nullptr ? cell.car->Color.colorEnum : Ulvren::CarColor::None;
    }
  }
  return read;
}

// The cars of the stretch being read along one line, in line order. One buffer serves every line
// of every pass.
using Stretch = std::vector<const ScanCell*>;

Stretch& StretchBuffer() {
  static thread_local Stretch stretch;
  return stretch;
}

// One line: `cellAt(k)` for k from 0 to count − 1; `close` ends a stretch that holds cars.
template <class CellAt, class Close>
void ScanLine(int count, CellAt&& cellAt, Close&& close) {
  Stretch& stretch = StretchBuffer();
  stretch.clear();
  Ulvren::CarColor colour = Ulvren::CarColor::None;
  for (int k = 0; k < count; ++k) {
    const ScanCell& cell = cellAt(k);
    if (cell.colour == Ulvren::CarColor::None) {
      if (!stretch.empty()) close(stretch);
      stretch.clear();
      continue;
    }
    if (!stretch.empty() && cell.colour != colour) {
      close(stretch);
      stretch.clear();
    }
    colour = cell.colour;
    stretch.push_back(&cell);
  }
  if (!stretch.empty()) close(stretch);
}

// Closes a stretch of n cars: a run when n > 2; every car of it gets n as its stretch length.
void Register(RunList& runs, const Stretch& cars, int CarController::*length) {
  const int n = static_cast<int>(cars.size());
  if (n > 2) {
    ProcessState::Run& run = runs.Add();
    for (const ScanCell* cell : cars) run.push_back(*cell->handle);
  }
  for (const ScanCell* cell : cars) cell->car->*length = n;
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
  const std::vector<Run> horizontal(manager.horizontalList.begin(), manager.horizontalList.end());
  const std::vector<Run> vertical(manager.verticalList.begin(), manager.verticalList.end());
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
  const size_t before = manager.verticalList.size() + manager.horizontalList.size();
  const BoardState& board = manager.board;
  const ScanCells& cells = ReadMarkedCells(board);
  GridFunctions::ForEachMarkedLine(board.matchingXs, board.numberOfColumns(), [&](int column) {
    ScanLine(
        cells.rows, [&](int row) -> const ScanCell& { return cells.at(column, row); },
        [&](const Stretch& cars) { Register(manager.verticalList, cars, &CarController::verticalListCount); });
  });
  GridFunctions::ForEachMarkedLine(board.matchingYs, cells.rows, [&](int row) {
    ScanLine(
        board.numberOfColumns(), [&](int column) -> const ScanCell& { return cells.at(column, row); },
        [&](const Stretch& cars) { Register(manager.horizontalList, cars, &CarController::horizontalListCount); });
  });
  // A run restarts every car's idle counter. The counters are the same whether that is said once
  // per run or once per pass, and once is one walk over every car instead of one a run.
  if (manager.verticalList.size() + manager.horizontalList.size() > before) EventBroker::CallOnResetLifeTime();
  manager.board.matchingXs = 0;
  manager.board.matchingYs = 0;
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
