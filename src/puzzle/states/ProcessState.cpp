#include "puzzle/states/ProcessState.h"

void ProcessState::StateEnter(LevelStateManager&) {}

void ProcessState::StateUpdate(LevelStateManager&) {}

void ProcessState::StateExit(LevelStateManager&) {}
