#pragma once
// Countdowns that their owner ticks every frame and that report their end through
// TimerFinished. A timer never ticks by itself: the owner calls UpdateTimer from its Update.
//
// A new timer is inactive and finished, with no handler.

#include "engine/core/Signal.h"

class Timer {
 public:
  Timer() = default;
  virtual ~Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Advances the countdown by this frame's time (the engine's scaled frame time; nothing when no
  // engine runs).
  void UpdateTimer();
  // Advances the countdown by `frameSeconds`.
  virtual void UpdateTimer(float /*frameSeconds*/) {}
  virtual void StartTimer(float /*timerTarget*/) {}

  // Stops without ending: inactive, not finished, and no handler runs.
  void StopTimer();
  bool IsActive() const { return _timerActive; }
  bool IsFinished() const { return _timerFinished; }
  float GetValue() const { return _timer; }

  // Runs once each time the countdown ends; owners connect their end handler once.
  engine::Signal<> TimerFinished;

 protected:
  // Inactive and finished, then the handlers run.
  void End();

  float _timer = 0;
  float _timerTarget = 0;
  bool _timerActive = false;
  bool _timerFinished = true;
};
