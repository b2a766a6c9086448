#include "puzzle/states/FinishState.h"

void FinishState::StateEnter(LevelStateManager&) {}

void FinishState::StateUpdate(LevelStateManager&) {}

void FinishState::StateExit(LevelStateManager&) {}
