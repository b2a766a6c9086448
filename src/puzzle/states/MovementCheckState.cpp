#include "puzzle/states/MovementCheckState.h"

void MovementCheckState::StateEnter(LevelStateManager&) {}

void MovementCheckState::StateUpdate(LevelStateManager&) {}

void MovementCheckState::StateExit(LevelStateManager&) {}
