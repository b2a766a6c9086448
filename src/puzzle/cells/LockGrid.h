#pragma once
// A lock cell: a car that stops on it is locked with one lock, if it has a lock to show. With or
// without one, the car is then told it came to rest where a special car may act.

#include "puzzle/cells/BaseFunctionalGrid.h"

class LockGrid : public BaseFunctionalGrid {
 public:
  void GridFunction(int gridInstanceID, int carInstanceID, const engine::Handle<CarController>& carControllerScript,
                    const engine::Handle<CarMovement>& carMovementScript) override;
};
