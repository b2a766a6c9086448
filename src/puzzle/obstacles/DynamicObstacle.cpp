#include "puzzle/obstacles/DynamicObstacle.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/Log.h"

void DynamicObstacle::Awake() {
  if (!spriteRenderer.IsValid()) spriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
}

void DynamicObstacle::OnEnable() {
  if (!placed_) Listen(true);
}

// A disabled obstacle waits for nothing: it would take the values meant for the next object made.
void DynamicObstacle::OnDisable() { Listen(false); }

void DynamicObstacle::OnDestroy() { Listen(false); }

void DynamicObstacle::Listen(bool on) {
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &DynamicObstacle::SetDefaultValuesOnLoad);
  if (on) EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &DynamicObstacle::SetDefaultValuesOnLoad);
}

void DynamicObstacle::SetDefaultValuesOnLoad(int, BoardDirection direction, engine::Vec2Int position, int spriteOrder) {
  obstaclePositionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->obstacle = ObstacleHandle(*this);
  else
    engine::Log::Warning("an obstacle was placed off the board at {},{}", position.x, position.y);
  Direction = direction;
  if (engine::SpriteRenderer* picture = spriteRenderer.Get()) picture->SetSortingOrder(spriteOrder);
  placed_ = true;
  Listen(false);
}

void DynamicObstacle::SetLayerToTutorial() {
  TutorialLayers::ToTutorial(spriteRenderer.Get(), DefaultLayer, TutorialLayer);
}

void DynamicObstacle::SetLayerToNormal() { TutorialLayers::ToNormal(spriteRenderer.Get(), DefaultLayer); }
