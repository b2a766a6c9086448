#pragma once
// What the two timed coin gifts share (the free-coin tile, the coin-ad button): whether they are
// locked is decided from the back end's clock, asked afresh at every check; their countdown runs
// on the server-based clock of the time keeper, one second of real time a step, and checks again
// when the lock is over. The lock's moment is kept by CoinGiftLock.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/time/DateTime.h"
#include "engine/time/Routine.h"
#include "engine/ui/Text.h"

#include <optional>
#include <string>

class TimeManager;

class TimedCoinGift : public engine::Component {
 public:
  engine::Handle<engine::Text> timerText;
  std::string timerCounterrKey;

  // Asks the back end's time; the answer applies the state.
  void CheckState();

  // The server-based clock's time now, when it is known.
  static std::optional<engine::DateTime> ServerNow();

 protected:
  // The lock's length.
  virtual double LockSeconds() const = 0;
  // The state for the back end's `now` (device local time).
  virtual void OnTime(const engine::DateTime& now) = 0;
  virtual void OnTimeFailed() = 0;

  // Counts down to `unlock` in timerText; checks the state again once it has passed.
  void StartCountdown(const engine::DateTime& unlock);
  void StopCountdown();
  // The unlock moment for `now`, or nothing when ready.
  std::optional<engine::DateTime> LockedUntil(const engine::DateTime& now) const;

 private:
  engine::Routine Countdown(engine::DateTime unlock);
  engine::RoutineHandle countdown_;
};
