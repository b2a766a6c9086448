#pragma once
// A car on the board.

#include "engine/Component.h"

class CarController : public engine::Component {};
