/*
 * Puts a permanent obstacle on the board. Awake subscribes to the load event; the handler takes
 * position, cell slot, direction and sorting order from it and then unsubscribes, so settings
 * raised later for other pieces cannot move this one.
 */
#include "puzzle/obstacles/SolidObstacle.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"

void SolidObstacle::Awake() {
  if (!spriteRenderer.IsValid()) spriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &SolidObstacle::SetDefaultValuesOnLoad);
}

// Needed for an object destroyed before its load event came, as it is still subscribed then.
void SolidObstacle::OnDestroy() {
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &SolidObstacle::SetDefaultValuesOnLoad);
}

void SolidObstacle::SetDefaultValuesOnLoad(int, BoardDirection direction, engine::Vec2Int position, int spriteOrder) {
  obstaclePositionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  // With no level the lookup is skipped, so the warning covers that case too; direction and
  // sorting order are set either way.
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->obstacle = ObstacleHandle(*this);
  else
    engine::Log::Warning("a solid obstacle was placed off the board at {},{}", position.x, position.y);
  Direction = direction;
  if (engine::SpriteRenderer* picture = spriteRenderer.Get()) picture->SetSortingOrder(spriteOrder);
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &SolidObstacle::SetDefaultValuesOnLoad);
}

void SolidObstacle::SetLayerToTutorial() {
  TutorialLayers::ToTutorial(spriteRenderer.Get(), DefaultLayer, TutorialLayer);
}

void SolidObstacle::SetLayerToNormal() { TutorialLayers::ToNormal(spriteRenderer.Get(), DefaultLayer); }
