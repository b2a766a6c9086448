/*
 * Connects a functional cell to two events: a load event that puts it into its board slot, and the
 * raises that tell it a car has stopped. The load subscription ends after one use, while the other
 * lasts until the cell is destroyed. Derived cells supply the effect by overriding GridFunction
 * and use IsAddressed to pass over raises meant for others.
 */
#include "puzzle/cells/BaseFunctionalGrid.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"

void BaseFunctionalGrid::Awake() {
  if (!spriteRenderer.IsValid()) spriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  // Both pointers name virtual methods, so these subscriptions reach the overrides of the derived
  // cells.
  EventBroker::OnFunctionalGrid.Subscribe(this, &BaseFunctionalGrid::GridFunction);
  EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &BaseFunctionalGrid::SetDefaultValuesOnLoad);
}

void BaseFunctionalGrid::OnDestroy() {
  EventBroker::OnFunctionalGrid.Unsubscribe(this, &BaseFunctionalGrid::GridFunction);
  // Needed for a cell that is destroyed before any load event reached it.
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &BaseFunctionalGrid::SetDefaultValuesOnLoad);
}

void BaseFunctionalGrid::GridFunction(int, int, const engine::Handle<CarController>&,
                                      const engine::Handle<CarMovement>&) {}

void BaseFunctionalGrid::PlayFunctionSound() const {
  if (!functionSoundName.empty()) EventBroker::CallPlaySound(functionSoundName);
}

// Lock and sleeper cells keep the sorting order of their template; the arrow takes the one given.
void BaseFunctionalGrid::SetDefaultValuesOnLoad(int, BoardDirection, engine::Vec2Int position, int) {
  posInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->functionalGrid = engine::MakeHandle(this);
  else
    engine::Log::Warning("a functional cell was placed off the board at {},{}", position.x, position.y);
  // Otherwise the load event of the next object would overwrite this cell's position.
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &BaseFunctionalGrid::SetDefaultValuesOnLoad);
}

void BaseFunctionalGrid::SetLayerToTutorial() {
  TutorialLayers::ToTutorial(spriteRenderer.Get(), DefaultLayer, TutorialLayer);
}

void BaseFunctionalGrid::SetLayerToNormal() { TutorialLayers::ToNormal(spriteRenderer.Get(), DefaultLayer); }
