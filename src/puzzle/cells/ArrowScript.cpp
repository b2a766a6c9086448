/*
 * Gives an arrow cell its picture on load and, when a raise names this cell, redirects the car
 * that stopped on it. The new direction goes to both the car and the level's movement check, and
 * the cell is then marked movable so that the sweep takes the car up again.
 */
#include "puzzle/cells/ArrowScript.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/states/LevelStateManager.h"

#include "engine/core/Log.h"

void ArrowScript::SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                                         int spriteOrder) {
  // ShowDirection reads this member, so it is set before that call; the base placement ignores the
  // direction it is given.
  Direction = direction;
  BaseFunctionalGrid::SetDefaultValuesOnLoad(instanceID, direction, positionInArray, spriteOrder);
  if (engine::SpriteRenderer* picture = spriteRenderer.Get()) picture->SetSortingOrder(spriteOrder);
  ShowDirection();
}

void ArrowScript::ShowDirection() {
  engine::SpriteRenderer* picture = spriteRenderer.Get();
  if (picture == nullptr) return;
  auto show = [picture](const engine::SpriteRef& sprite, bool mirrored) {
    // An unset sprite keeps the picture already shown, but the flip is still applied.
    if (sprite) picture->SetSprite(sprite);
    picture->SetFlipX(mirrored);
  };
  switch (Direction) {
    case BoardDirection::Down: show(topToBottomSprite, false); break;
    case BoardDirection::Left: show(rightToLeftSprite, false); break;
    case BoardDirection::Top: show(bottomToTopSprite, false); break;
    // Right reuses the left-pointing sprite with the flip on; the other cases pass false, which
    // clears an earlier flip.
    case BoardDirection::Right: show(rightToLeftSprite, true); break;
    default: break;  // the track bends have no arrow picture
  }
}

void ArrowScript::GridFunction(int gridInstanceID, int, const engine::Handle<CarController>& carControllerScript,
                               const engine::Handle<CarMovement>&) {
  if (!IsAddressed(gridInstanceID)) return;
  CarController* car = carControllerScript.Get();
  if (car == nullptr) {
    engine::Log::Warning("an arrow at {},{} was told of a car that is gone", posInArray.x, posInArray.y);
    return;
  }
  PlayFunctionSound();
  car->currentDirection = Direction;
  car->SetCarDirection();
  if (LevelStateManager* level = LevelStateManager::Instance()) {
    // The sweep looks at the arrow's direction next, so the car drives on from here.
    level->MovementCheckState.currentDirection = Direction;
    GridFunctions::MarkAsMovable(level->board, posInArray);
  }
}
