#pragma once
// The end of a level, with its result set by whoever enters it just before the switch.
//
// A loss waits one second (a countdown the state's update ticks), then reports the loss, has the
// level screen offer its rescue (ShowNoMoreMovesPanel), counts the loss of the player's newest
// level and plays the out-of-moves banner. A win has the level screen play its outro, whose
// conversion of the moves left into score ends with OnCarToScoreAnimationEnd; the win is then
// handled once: analytics, the win streak, the win panel, the stars and the level progress (only
// when the stars improve: a win at 0 stars records nothing and opens no level), the rewards of
// winning the newest level (wrenches and the golden reserve) and both loss counters back to 0.
//
// The manager reads the result when the app quits (a level left in any way but won costs a
// heart). Nothing in the turn loop leaves this state; the level screen's rescue does.

#include "puzzle/states/BaseState.h"

#include "foundation/time/SecondsTimer.h"

#include <memory>
#include <string>

class FinishState : public BaseState {
 public:
  enum class FinishStates : int { Win = 0, Lose = 1 };

  // Seconds a loss waits before it is shown.
  static constexpr float kLoseDelay = 1.0f;

  FinishState() = default;
  ~FinishState() override;
  FinishState(const FinishState&) = delete;
  FinishState& operator=(const FinishState&) = delete;

  void StateEnter(LevelStateManager& manager) override;
  void StateUpdate(LevelStateManager& manager) override;
  void StateExit(LevelStateManager& manager) override;

  void Win();
  void Lose();

  // The level number's text in analytics keys: at least two digits ("05", "12", "125").
  static std::string LevelKeyText(int levelNumber);

  FinishStates finishState = FinishStates::Win;
  // The countdown of the current loss; a new one per loss.
  std::unique_ptr<SecondsTimer> timer;
};
