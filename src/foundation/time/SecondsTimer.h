#pragma once
// A countdown set in seconds: `_timer` holds the seconds counted so far and `_timerTarget` the
// target. It ends on the first tick at which the counted time passes the target (strictly); a
// negative target stops it as finished without running the handlers.

#include "foundation/time/Timer.h"

class SecondsTimer : public Timer {
 public:
  using Timer::UpdateTimer;

  void StartTimer(float timerTarget) override;
  void UpdateTimer(float frameSeconds) override;
};
