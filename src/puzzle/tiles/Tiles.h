#pragma once
// A road tile: the cell's place on the board. A cell without a tile is a hole.

#include "engine/Component.h"

class Tiles : public engine::Component {};
