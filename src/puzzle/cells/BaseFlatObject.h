#pragma once
// Something lying flat on the road of a cell: grass, snow, a helipad, a piece of sheep road or
// railway.

#include "engine/Component.h"

class BaseFlatObject : public engine::Component {};
