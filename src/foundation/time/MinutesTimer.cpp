/*
 * Counts frame time up in seconds towards a target converted from minutes, and works out the
 * remaining time as the difference whenever it is asked for. Ending goes through the base class's
 * End, which sets the flags and runs the handlers.
 */
#include "foundation/time/MinutesTimer.h"

#include <fmt/format.h>

#include <cmath>

namespace {

// Both parts are truncated, so 125.9 seconds give "02:05". Minutes do not roll over into hours:
// 3600 seconds give "60:00".
std::string MinutesAndSeconds(float seconds) {
  int minutes = static_cast<int>(std::trunc(seconds / 60.0f));
  int rest = static_cast<int>(std::trunc(std::fmod(seconds, 60.0f)));
  return fmt::format("{:02}:{:02}", minutes, rest);
}

}  // namespace

void MinutesTimer::StartTimer(float minutestarget) {
  if (minutestarget < 0) {
    End();
    return;
  }
  _countedTime = 0;
  _timer = minutestarget * 60.0f;
  _timerActive = true;
  _timerFinished = false;
}

void MinutesTimer::UpdateTimer(float frameSeconds) {
  if (!_timerActive) return;
  _countedTime += frameSeconds;
  // A target of 0 ends here on the first tick, even one of zero length.
  if (_timer <= _countedTime) End();
}

int MinutesTimer::GetMinutesValue() const { return static_cast<int>(std::trunc((_timer - _countedTime) / 60.0f)); }

int MinutesTimer::GetSecondsValue() const {
  return static_cast<int>(std::trunc(std::fmod(_timer - _countedTime, 60.0f)));
}

std::string MinutesTimer::GetStringValue() const { return MinutesAndSeconds(_countedTime); }

std::string MinutesTimer::GetStringValueReverse() const { return MinutesAndSeconds(_timer - _countedTime); }
