#pragma once
// The server clock: the back end's time, taken once, carried forward by the device's monotonic
// clock, so timed rewards do not depend on the device's date and time. A run-long component,
// found through the service registry.
//
// When it starts it asks the back end for the time, and again 5 seconds (real time) after each
// failure, until an answer arrives. From then on the clock reads the server time of that answer
// plus the monotonic time elapsed since it: it neither runs slow nor stands still while the app
// is suspended.

#include "foundation/services/IService.h"

#include "engine/core/Component.h"
#include "engine/time/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TimeManager : public engine::Component, public IService {
 public:
  static constexpr float kRetrySeconds = 5.0f;

  // The server's time now, in the device's local time zone; false (and the Unix epoch) while no
  // server time has arrived.
  bool TryGetTime(engine::DateTime& time) const;

  // Whole seconds of a server timestamp text (a decimal number of seconds since 1970-01-01 UTC),
  // any fraction dropped toward zero; nothing for a text that is not such a number.
  static std::optional<int64_t> ParseServerTimestamp(std::string_view text);

 protected:
  void Awake() override;
  void Start() override;

 private:
  void RequestTime();
  void OnTimeReceived(const std::string& text);
  void OnTimeFailed();
  void RetryLater();

  std::optional<engine::DateTime> serverTimeAtSync_;  // UTC
  double monotonicAtSync_ = 0;
};
