#pragma once
// The effects wait: holds the turn loop while any effect named in the manager's activeVFX runs,
// then goes to the state recorded by the last switch, or to the wait state of the level type.

#include "puzzle/states/BaseState.h"

class VFXState : public BaseState {
 public:
  void StateEnter(LevelStateManager& manager) override;
  void StateUpdate(LevelStateManager& manager) override;
  void StateExit(LevelStateManager& manager) override;
};
