#pragma once
// Marks the police car of an accident scene; the level builder places it as a car that cannot
// move. It has no behaviour of its own.

#include "engine/core/Component.h"

class ObjectivePoliceCar : public engine::Component {};
