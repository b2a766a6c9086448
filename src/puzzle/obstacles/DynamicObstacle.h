#pragma once
// An obstacle that reacts to the cars around it (cones, barriers and the like).

#include "puzzle/obstacles/IObstacle.h"

#include "engine/Component.h"

class DynamicObstacle : public engine::Component, public IObstacle {};
