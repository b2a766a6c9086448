#pragma once
// The piece of the ConstructionWorker objective. It stands on the board and does not move: no
// turn-start check drives it, so the objective is never completed by it.

#include "puzzle/car/CarMovement.h"

class ConstructionWorker : public CarMovement {};
