/*
 * Puts the car that stopped on the addressed cell to sleep, then reports the cell as executed and
 * calls for the car's special move.
 */
#include "puzzle/cells/SleeperGrid.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"

void SleeperGrid::GridFunction(int gridInstanceID, int carInstanceID,
                               const engine::Handle<CarController>& carControllerScript,
                               const engine::Handle<CarMovement>&) {
  if (!IsAddressed(gridInstanceID)) return;
  CarController* car = carControllerScript.Get();
  if (car == nullptr) {
    engine::Log::Warning("a sleeper cell at {},{} was told of a car that is gone", posInArray.x, posInArray.y);
    return;
  }
  if (engine::Object* mark = car->sleeping.Get()) {
    PlayFunctionSound();
    car->carState = GridGameObjects::CarState::Sleeping;  // the whole state
    mark->SetActive(true);
    const LevelStateManager* level = LevelStateManager::Instance();
    // With no level the sorting order is worked out from 0 columns.
    const int columns = level ? level->board.numberOfColumns() : 0;
    // The raise carries the mark's id, but the base flat objects and functional cells take the
    // next raise whatever its id. One still waiting for its own placement would therefore take
    // this cell's position too.
    EventBroker::CallOnSetDefaultValuesOnLoad(mark->GetInstanceID(), BoardDirection::Top, posInArray,
                                              GridFunctions::ObjectSortingOrder(posInArray, columns));
  }
  EventBroker::CalOnFunctionalGridExecuted(carInstanceID);
  car->CallOnSpecialMove();
}
