#pragma once
// Where a turn begins and the player's tap is taken. Its entry runs the turn-start checks and its
// update watches the touch screen while no panel pauses the level; an accepted tap hands the
// start point the job of bringing in the next car, and placing that car leaves this state.
//
// The frame is here: the pause check of the update, the virtual touch handling and the fields the
// start points share through LevelStateManager::waitForInputState, and the turn start: the
// once-a-turn board checks, the background (LevelStateManager::ShowBackground), the car queue,
// the praise for chained matches, the finish test and the per-turn counters. The garage reward
// and next-car preview (UIShowNewCar), the touch handling and the exit steps are still to come.

#include "puzzle/states/BaseState.h"

#include "engine/Handle.h"
#include "engine/Math.h"

class StartPoint;

class WaitForInputState : public BaseState {
 public:
  void StateEnter(LevelStateManager& manager) override;
  // Nothing while a panel pauses the level; otherwise the state's own touch handling (GetInput).
  void StateUpdate(LevelStateManager& manager) override;
  void StateExit(LevelStateManager& manager) override;

  // Steps of the turn start: the garage reward and next-car preview, and the finish test.
  virtual void UIShowNewCar(LevelStateManager& manager);
  virtual void UIShowFinishPanel(LevelStateManager& manager);
  // The touch handling of one frame.
  virtual void GetInput(LevelStateManager& manager);

  // A car's trail is on its way and the car is not placed yet; start points refuse meanwhile.
  // Only the object in LevelStateManager::waitForInputState carries it, in tutorial levels too.
  bool gotTheInput = false;
  // The start point under the current press, and its cell; none and (0, 0) without a press.
  engine::Handle<StartPoint> lastStartPoint;
  engine::Vec2Int lastTouchPossition;
};
