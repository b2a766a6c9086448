#pragma once
// A start point on the board's edge, where the player's cars drive in.

#include "engine/Component.h"

class StartPoint : public engine::Component {};
