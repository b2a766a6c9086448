#pragma once
// A countdown set in minutes: `_timer` holds the target in seconds and `_countedTime` the
// seconds counted so far. It ends on the first tick at which the counted time reaches the
// target; a negative target ends it at once.

#include "foundation/time/Timer.h"

#include <string>

class MinutesTimer : public Timer {
 public:
  using Timer::UpdateTimer;

  // A negative target ends the timer before this returns, its handlers included.
  void StartTimer(float minutestarget) override;
  void UpdateTimer(float frameSeconds) override;

  // Whole minutes remaining, truncated toward zero.
  int GetMinutesValue() const;
  // The seconds part of the remaining time, truncated toward zero.
  int GetSecondsValue() const;
  // The elapsed time as "MM:SS".
  std::string GetStringValue() const;
  // The remaining time as "MM:SS".
  std::string GetStringValueReverse() const;

 private:
  float _countedTime = 0;
};
