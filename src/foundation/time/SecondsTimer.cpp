/*
 * Counts up in `_timer`, so GetValue gives the elapsed seconds; landing exactly on the target
 * keeps it running until a later tick.
 */
#include "foundation/time/SecondsTimer.h"

void SecondsTimer::StartTimer(float timerTarget) {
  if (timerTarget < 0) {
    _timerActive = false;
    _timerFinished = true;
    return;
  }
  _timer = 0;
  _timerTarget = timerTarget;
  _timerActive = true;
  _timerFinished = false;
}

void SecondsTimer::UpdateTimer(float frameSeconds) {
  if (!_timerActive) return;
  _timer += frameSeconds;
  if (_timerTarget < _timer) End();
}
