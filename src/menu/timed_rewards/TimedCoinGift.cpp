/*
 * Drives a coin gift's lock from the server's clock. CheckState asks the server for its time, and
 * the outcome goes to OnTime, or to OnTimeFailed when there is no connection, no answer or no
 * readable timestamp. A countdown reads the time keeper's clock at each step and, once the unlock
 * moment has passed, goes back to CheckState, so the server's reply and not the countdown decides.
 */
#include "menu/timed_rewards/TimedCoinGift.h"

#include "menu/timed_rewards/CoinGiftLock.h"

#include "foundation/services/ServiceLocator.h"
#include "foundation/time/TimeManager.h"
#include "online/ServerConnection.h"

#include "engine/core/Log.h"
#include "engine/time/Clock.h"

void TimedCoinGift::CheckState() {
  ServerConnection* server = ServiceLocator::TryFind<ServerConnection>();
  if (server == nullptr) {
    OnTimeFailed();
    return;
  }
  // The reply may come after the gift is gone, so both callbacks hold a handle and do nothing when
  // it is empty.
  engine::Handle<TimedCoinGift> self = engine::MakeHandle(this);
  server->GetTime(
      [self](const std::string& text) {
        TimedCoinGift* gift = self.Get();
        if (gift == nullptr) return;
        const std::optional<int64_t> seconds = TimeManager::ParseServerTimestamp(text);
        if (!seconds) {
          gift->OnTimeFailed();
          return;
        }
        // The device gives only the offset; the instant stays the server's.
        const int offset = engine::Clock::Get().LocalNow().offsetMinutes();
        gift->OnTime(engine::DateTime::FromUnixSeconds(*seconds).ToOffset(offset));
      },
      [self] {
        if (TimedCoinGift* gift = self.Get()) gift->OnTimeFailed();
      });
}

std::optional<engine::DateTime> TimedCoinGift::ServerNow() {
  TimeManager* time = ServiceLocator::TryFind<TimeManager>();
  engine::DateTime now;
  if (time == nullptr || !time->TryGetTime(now)) return std::nullopt;
  return now;
}

std::optional<engine::DateTime> TimedCoinGift::LockedUntil(const engine::DateTime& now) const {
  return CoinGiftLock::LockedUntil(timerCounterrKey, now, LockSeconds());
}

void TimedCoinGift::StartCountdown(const engine::DateTime& unlock) {
  StopCountdown();
  countdown_ = StartRoutine([this, unlock] { return Countdown(unlock); });
}

void TimedCoinGift::StopCountdown() {
  if (countdown_) StopRoutine(countdown_);
  countdown_ = {};
}

engine::Routine TimedCoinGift::Countdown(engine::DateTime unlock) {
  while (true) {
    const std::optional<engine::DateTime> now = ServerNow();
    // Without the server's clock the countdown stops; the text keeps its last value.
    if (!now) co_return;
    // Strict: at the unlock moment itself the text is written once more, and the check comes a
    // step later.
    if (unlock < *now) {
      CheckState();
      co_return;
    }
    if (engine::Text* text = timerText.Get()) text->SetText(CoinGiftLock::CountdownText(unlock, *now));
    co_await engine::WaitForSecondsRealtime(1.0);
  }
}
