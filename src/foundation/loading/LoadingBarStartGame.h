#pragma once
// Marks the start-up screen's loading bar; the start-up screen fills it.

#include "engine/core/Component.h"

class LoadingBarStartGame : public engine::Component {};
