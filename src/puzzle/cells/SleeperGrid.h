#pragma once
// A sleeper cell: a car that stops on it falls asleep, if it has a sleep mark to show; the mark
// then takes its place on the board like any new board object. With or without one, the car is
// then told it came to rest where a special car may act.

#include "puzzle/cells/BaseFunctionalGrid.h"

class SleeperGrid : public BaseFunctionalGrid {
 public:
  void GridFunction(int gridInstanceID, int carInstanceID, const engine::Handle<CarController>& carControllerScript,
                    const engine::Handle<CarMovement>& carMovementScript) override;
};
