/*
 * Grows the smog by at most one piece per check. CheckForEmptySpace walks the live pieces, asks
 * IsFree about each shuffled neighbour, then makes a piece there and announces its cell. Destroyed
 * pieces report through destroyedSmogs, which the next check reads and clears.
 */
#include "puzzle/obstacles/SmogController.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/obstacles/Smog.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void SmogController::Awake() {
  if (instance_.IsValid() && instance_.Get() != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
  if (smog.empty()) smog = PuzzleTemplates::kSmog;
  EventBroker::OnSmogCheck.Subscribe(this, &SmogController::CheckForEmptySpace);
}

void SmogController::OnDestroy() {
  EventBroker::OnSmogCheck.Unsubscribe(this, &SmogController::CheckForEmptySpace);
  // A duplicate removed in Awake also comes through here; the comparison keeps it from clearing
  // the live instance.
  if (instance_.Get() == this) instance_.Reset();
}

// Answers false when there is no level. It has no tile test of its own: cells off the board and
// holes are kept out by the directions each piece has already dropped.
bool SmogController::IsFree(engine::Vec2Int cell) const {
  const LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || GridFunctions::CheckIfIsMovable(level->board, cell)) return false;
  engine::Handle<CarController> car;
  if (GridFunctions::TryGetCar(level->board, cell, car)) return false;
  ObstacleHandle obstacle;
  return !GridFunctions::TryGetObstacle(level->board, cell, obstacle);
}

engine::Vec2 SmogController::CellSize() const {
  const engine::SpriteRenderer* face = baseGridCell.Get();
  if (face == nullptr)
    if (const LevelStateManager* level = LevelStateManager::Instance()) face = level->baseGrid.Get();
  return GridFunctions::CellSizeOf(face);
}

void SmogController::CheckForEmptySpace() {
  // The number does not matter: one or five destroyed pieces each cost the smog a single check.
  if (destroyedSmogs != 0) {
    destroyedSmogs = 0;
    return;
  }
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  // A copy, so that changes to the live list during the check cannot disturb the loop; pieces that
  // have gone are skipped by the null test.
  const std::vector<engine::Handle<Smog>> pieces = smogsInTheGame;
  for (const engine::Handle<Smog>& handle : pieces) {
    const Smog* piece = handle.Get();
    if (piece == nullptr) continue;
    const engine::Vec2Int from = piece->cell();
    for (const engine::Vec2Int step : level->ShuffleList(piece->activeDirections)) {
      const engine::Vec2Int cell(from.x + step.x, from.y + step.y);
      if (!IsFree(cell)) continue;
      EventBroker::CallPlaySound("SMOG-ON");
      const engine::Vec2 size = CellSize();
      // Rows grow downwards while the world's y grows upwards, hence the minus: with cells of 1 by
      // 1, cell (2, 3) lies at (2, -3).
      engine::ObjectHandle made = level->Instantiation(
          smog, {size.x * static_cast<float>(cell.x), -size.y * static_cast<float>(cell.y), 0}, {0, 0, 0});
      if (!made.IsValid()) {
        engine::Log::Warning("no smog piece could be made from \"{}\"", smog);
        // A failed creation ends the check, as the same key would be used for any other cell.
        return;
      }
      // The event carries the new object's id, which ties the cell and sorting order to this
      // piece.
      EventBroker::CallOnSetDefaultValuesOnLoad(made->GetInstanceID(), BoardDirection::Top, cell,
                                                GridFunctions::ObjectSortingOrder(cell, level->board.numberOfColumns()));
      return;
    }
  }
}
