/*
 * Keeps a piece of smog known to the controller for as long as it lives, and narrows the steps it
 * may spread by. Start joins the list and begins the routine that filters the directions;
 * OnDestroy undoes the joining and reports the loss.
 */
#include "puzzle/obstacles/Smog.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/obstacles/SmogController.h"
#include "puzzle/states/LevelStateManager.h"

#include <algorithm>

void Smog::Awake() {
  if (!dynamicObstacle.IsValid()) dynamicObstacle = engine::MakeHandle(GetComponent<DynamicObstacle>());
}

engine::Vec2Int Smog::cell() const {
  const DynamicObstacle* obstacle = dynamicObstacle.Get();
  return obstacle ? obstacle->obstaclePositionInArray : engine::Vec2Int{};
}

void Smog::Start() {
  if (SmogController* controller = SmogController::Instance()) {
    controller->smogsInTheGame.push_back(engine::MakeHandle(this));
    joined_ = true;
  }
  StartRoutine([this] { return DropClosedDirections(); });
}

engine::Routine Smog::DropClosedDirections() {
  // The filter reads the piece's own cell, so it has to run after placement has written it.
  co_await engine::WaitForEndOfFrame();
  const LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) co_return;
  const engine::Vec2Int at = cell();
  // At cell (0, 0) the steps (0, -1) and (-1, 0) lead off the board and are erased.
  std::erase_if(activeDirections, [&](engine::Vec2Int step) {
    engine::Handle<Tiles> tile;
    return !GridFunctions::TryGetTile(level->board, engine::Vec2Int(at.x + step.x, at.y + step.y), tile);
  });
}

void Smog::OnDestroy() {
  SmogController* controller = SmogController::Instance();
  if (controller == nullptr) return;
  // Counted even when the piece went before its Start and so had not joined the list.
  controller->destroyedSmogs += 1;
  if (joined_) std::erase_if(controller->smogsInTheGame, [this](const engine::Handle<Smog>& s) {
    return s.instanceId() == GetInstanceID();
  });
}
