/*
 * Holds the program's one current clock in a shared pointer that Clock::Set swaps and Clock::Get
 * reads, with a SystemClock until another is set. A reference from Get lasts only as long as
 * something still owns that clock.
 */
#include "engine/time/Clock.h"

#include <cmath>

#include <chrono>
#include <ctime>

namespace engine {

namespace {
std::shared_ptr<Clock>& Current() {
  static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}
}  // namespace

Clock& Clock::Get() { return *Current(); }

void Clock::Set(std::shared_ptr<Clock> clock) {
  Current() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

DateTime SystemClock::UtcNow() const {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return DateTime::FromUnixMilliseconds(ms);
}

DateTime SystemClock::LocalNow() const {
  DateTime utc = UtcNow();
  std::time_t t = static_cast<std::time_t>(utc.unixSeconds());
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is in seconds east of UTC, so 7200 becomes 120 minutes.
  return utc.ToOffset(static_cast<int>(local.tm_gmtoff / 60));
}

double SystemClock::MonotonicSeconds() const {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

void ManualClock::Advance(double seconds) {
  const double milliseconds = seconds * 1000.0 + pendingMilliseconds_;
  // Three frames of 1/60 s move the date by about 16, 17 and 17 ms, 50 in all.
  const double whole = std::floor(milliseconds);
  pendingMilliseconds_ = milliseconds - whole;
  now_ = now_.AddMilliseconds(static_cast<int64_t>(whole));
  monotonic_ += seconds;
}

ScopedManualClock::ScopedManualClock(DateTime utcNow, int localOffsetMinutes)
    : clock_(std::make_shared<ManualClock>(utcNow, localOffsetMinutes)) {
  Clock::Set(clock_);
}

// Puts the system clock back, whichever clock was installed before.
ScopedManualClock::~ScopedManualClock() { Clock::Set(nullptr); }

}  // namespace engine
