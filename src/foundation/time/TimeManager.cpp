/*
 * Asks the server for its time, stores the answer beside the monotonic reading taken on arrival,
 * and works out the current time from that pair on demand. Start sends the first request; a failed
 * request or an unreadable answer drops the stored time and schedules another request, while a
 * good answer ends the cycle.
 */
#include "foundation/time/TimeManager.h"

#include "foundation/services/ServiceLocator.h"
#include "online/ServerConnection.h"

#include "engine/time/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <charconv>
#include <limits>

bool TimeManager::TryGetTime(engine::DateTime& time) const {
  if (!serverTimeAtSync_) {
    time = engine::DateTime();
    return false;
  }
  engine::Clock& clock = engine::Clock::Get();
  // If the answer came at monotonic second 100 and it is now 160, the result is the server time
  // plus 60 seconds. The device's own clock supplies just the zone offset.
  double elapsed = clock.MonotonicSeconds() - monotonicAtSync_;
  time = serverTimeAtSync_->AddSeconds(elapsed).ToOffset(clock.LocalNow().offsetMinutes());
  return true;
}

// The sign is taken off by hand because std::from_chars accepts no leading plus. "12.9" gives 12,
// "-12.9" gives -12 and "12." gives 12, while ".5", "1.2.3" and an empty text give nothing.
std::optional<int64_t> TimeManager::ParseServerTimestamp(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::string_view whole = text.substr(0, text.find('.'));
  std::string_view fraction = whole.size() < text.size() ? text.substr(whole.size() + 1) : std::string_view();
  if (whole.empty()) return std::nullopt;
  for (char c : whole)
    if (c < '0' || c > '9') return std::nullopt;
  for (char c : fraction)
    if (c < '0' || c > '9') return std::nullopt;
  int64_t seconds = 0;
  auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  // Beyond this the instant has no place on the clock (milliseconds in 64 bits).
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1000;
  // std::from_chars reports a number too large for 64 bits through `error`. The limit also keeps
  // the negation below from overflowing.
  if (error != std::errc() || end != whole.data() + whole.size() || seconds > kLimit) return std::nullopt;
  return negative ? -seconds : seconds;
}

void TimeManager::Awake() { engine().DontDestroyOnLoad(gameObject()); }

void TimeManager::Start() { RequestTime(); }

void TimeManager::RequestTime() {
  ServerConnection* server = ServiceLocator::FindOrLog<ServerConnection>();
  if (server == nullptr) {
    OnTimeFailed();
    return;
  }
  // The answer may come after this component is gone, so the callbacks hold a handle and do
  // nothing once it no longer resolves.
  engine::Handle<TimeManager> self = engine::MakeHandle(this);
  server->GetTime(
      [self](const std::string& text) {
        if (TimeManager* manager = self.Get()) manager->OnTimeReceived(text);
      },
      [self]() {
        if (TimeManager* manager = self.Get()) manager->OnTimeFailed();
      });
}

void TimeManager::OnTimeReceived(const std::string& text) {
  std::optional<int64_t> seconds = ParseServerTimestamp(text);
  if (!seconds) {
    serverTimeAtSync_.reset();
    engine::Log::Warning("Problem in retrieving server time");
    RetryLater();
    return;
  }
  serverTimeAtSync_ = engine::DateTime::FromUnixSeconds(*seconds);
  monotonicAtSync_ = engine::Clock::Get().MonotonicSeconds();
}

void TimeManager::OnTimeFailed() {
  serverTimeAtSync_.reset();
  engine::Log::Warning("Couldnt Get Server Time");
  RetryLater();
}

void TimeManager::RetryLater() {
  StartRoutine([this]() -> engine::Routine {
    co_await engine::WaitForSecondsRealtime(kRetrySeconds);
    RequestTime();
  });
}
