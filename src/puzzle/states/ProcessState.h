#pragma once
// One match pass after a sweep that moved nothing: colour runs are scored and removed, then the
// effects wait follows, with the sweep after it when runs were removed and the wait state when
// none were. The pass itself comes with matching and score.

#include "puzzle/states/BaseState.h"

class ProcessState : public BaseState {
 public:
  void StateEnter(LevelStateManager& manager) override;
  void StateUpdate(LevelStateManager& manager) override;
  void StateExit(LevelStateManager& manager) override;
};
