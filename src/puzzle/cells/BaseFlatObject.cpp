/*
 * Places a flat object on the board from the first load event it hears, then drops that
 * subscription. The position kept here is what grass and snow later use to find and empty their
 * slot.
 */
#include "puzzle/cells/BaseFlatObject.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"

void BaseFlatObject::Awake() {
  if (!spriteRenderer.IsValid()) spriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  // The pointer names a virtual method, so an override in a derived kind is what runs.
  EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &BaseFlatObject::SetDefaultValuesOnLoad);
}

void BaseFlatObject::OnDestroy() {
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &BaseFlatObject::SetDefaultValuesOnLoad);
}

void BaseFlatObject::SetDefaultValuesOnLoad(int, BoardDirection, engine::Vec2Int position, int spriteOrder) {
  positionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->flatObject = engine::MakeHandle(this);
  else
    engine::Log::Warning("a flat object was placed off the board at {},{}", position.x, position.y);
  if (engine::SpriteRenderer* picture = spriteRenderer.Get()) picture->SetSortingOrder(spriteOrder);
  // A later load event is meant for another object; staying subscribed would move this one to that
  // position.
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &BaseFlatObject::SetDefaultValuesOnLoad);
}

void BaseFlatObject::SetLayerToTutorial() {
  TutorialLayers::ToTutorial(spriteRenderer.Get(), DefaultLayer, TutorialLayer);
}

void BaseFlatObject::SetLayerToNormal() { TutorialLayers::ToNormal(spriteRenderer.Get(), DefaultLayer); }
