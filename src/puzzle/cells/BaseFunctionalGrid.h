#pragma once
// A cell that acts on a car stopping on it: an arrow, a lock or a sleeper cell.

#include "engine/Component.h"

class BaseFunctionalGrid : public engine::Component {};
