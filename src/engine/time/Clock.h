#pragma once
// The device's clocks. The game reads them through Clock::Get(); tests install a ManualClock to
// set the date and move it forward.

#include "engine/time/DateTime.h"

#include <memory>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime UtcNow() const = 0;
  // The device's local time, with its offset from UTC.
  virtual DateTime LocalNow() const = 0;
  // Seconds on a clock that never goes back, from an arbitrary origin.
  virtual double MonotonicSeconds() const = 0;

  static Clock& Get();
  // Installs a clock for the whole program; nullptr restores the system clock.
  static void Set(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
 public:
  DateTime UtcNow() const override;
  DateTime LocalNow() const override;
  double MonotonicSeconds() const override;
};

// A clock that only moves when told to.
class ManualClock : public Clock {
 public:
  explicit ManualClock(DateTime utcNow = DateTime::Utc(2026, 1, 1), int localOffsetMinutes = 0)
      : now_(utcNow.ToUtc()), offset_(localOffsetMinutes) {}

  DateTime UtcNow() const override { return now_; }
  DateTime LocalNow() const override { return now_.ToOffset(offset_); }
  double MonotonicSeconds() const override { return monotonic_; }

  void SetUtcNow(DateTime utc) {
    now_ = utc.ToUtc();
    pendingMilliseconds_ = 0.0;
  }
  void SetLocalOffsetMinutes(int minutes) { offset_ = minutes; }
  // Moves both the date and the monotonic clock forward. The date holds whole milliseconds; the
  // part of a millisecond left over is kept for the next advance, so a run of 1/60 s frames keeps
  // the date in step with the frame time instead of gaining a third of a millisecond a frame.
  void Advance(double seconds);

 private:
  DateTime now_;
  int offset_ = 0;
  double monotonic_ = 0.0;
  double pendingMilliseconds_ = 0.0;  // 0 to 1
};

// Installs a ManualClock for the lifetime of the object (tests).
class ScopedManualClock {
 public:
  explicit ScopedManualClock(DateTime utcNow = DateTime::Utc(2026, 1, 1), int localOffsetMinutes = 0);
  ~ScopedManualClock();
  ScopedManualClock(const ScopedManualClock&) = delete;
  ScopedManualClock& operator=(const ScopedManualClock&) = delete;
  ManualClock& operator*() { return *clock_; }
  ManualClock* operator->() { return clock_.get(); }

 private:
  std::shared_ptr<ManualClock> clock_;
};

}  // namespace engine
