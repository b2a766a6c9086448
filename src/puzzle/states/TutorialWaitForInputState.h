#pragma once
// The wait state of a tutorial level: the same turn start, then the current tutorial step is
// shown; while a step points at something only its marked start points take taps. The level
// screen clears the level's tutorial flag after the last step, and the level goes on with the
// normal wait state.
//
// Touches are those of the normal wait state, except that a press is tinted only on a start
// point the step lets the player use, and an accepted tap either resets the step and brings a
// car in at any start point (the step leaves every start point usable) or brings one in only at
// the start point marked for the tutorial.

#include "puzzle/states/WaitForInputState.h"

class TutorialWaitForInputState : public WaitForInputState {
 public:
  // The turn start, then, if this state is still current, the level screen shows the step.
  void StateEnter(LevelStateManager& manager) override;
  void StateUpdate(LevelStateManager& manager) override;
  void StateExit(LevelStateManager& manager) override;
  void GetInput(LevelStateManager& manager) override;

  // False while a step of the current tutorial count points a hand, shows a button on its
  // dialogue or points its arrow at a special-car button; true otherwise, also when no step
  // belongs to the count.
  static bool CheckIfCanUseAllStartPoints(const LevelStateManager& manager);
};
