/*
 * Turns the server's clock into one of three looks for the tile and pays a claim. Enabling runs
 * CheckState, whose answer comes back as OnTime or OnTimeFailed, and each of these sets the whole
 * tile again. ClaimFreeReward saves the lock and the coins together, then asks for the state once
 * more, so the countdown starts from the saved lock.
 */
#include "menu/timed_rewards/FreeCoinIn8Hours.h"

#include "menu/timed_rewards/CoinGiftLock.h"

#include "foundation/events/EventBroker.h"
#include "foundation/services/ServiceLocator.h"
#include "online/AnalyticsEventManager.h"
#include "online/NotificationManager.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <fmt/format.h>

namespace {

void Show(const engine::ObjectHandle& object, bool on) {
  if (engine::Object* o = object.Get()) o->SetActive(on);
}

}  // namespace

void FreeCoinIn8Hours::OnEnable() { CheckState(); }

// For example, a claim at 10:00 unlocks at 18:00, so an answer of 12:00 starts the countdown to
// 18:00. The answer also ends the wait that ClaimFreeReward began.
void FreeCoinIn8Hours::OnTime(const engine::DateTime& now) {
  claimPending_ = false;
  Show(icon, true);
  Show(timerErrorText, false);
  if (std::optional<engine::DateTime> unlock = LockedUntil(now)) {
    Show(claimButton, false);
    if (engine::Text* t = timerText.Get()) t->gameObject().SetActive(true);
    Show(pricesText, true);
    StartCountdown(*unlock);
    return;
  }
  StopCountdown();
  Show(claimButton, true);
  if (engine::Text* t = timerText.Get()) t->gameObject().SetActive(false);
  Show(pricesText, false);
}

void FreeCoinIn8Hours::OnTimeFailed() {
  claimPending_ = false;
  StopCountdown();
  Show(timerErrorText, true);
  Show(claimButton, false);
  if (engine::Text* t = timerText.Get()) t->gameObject().SetActive(false);
  Show(pricesText, false);
  Show(icon, false);
}

void FreeCoinIn8Hours::OnPressButton() {
  ClaimFreeReward();
  EventBroker::CallPlaySound("CLICK-2");
}

void FreeCoinIn8Hours::ClaimFreeReward() {
  if (claimPending_) return;
  const std::optional<engine::DateTime> now = ServerNow();
  if (!now) {
    engine::Log::Info("free coins: the server's clock is not known yet; nothing claimed");
    return;
  }
  // Checked again at the press, because the button may still be showing from an older answer.
  if (LockedUntil(*now)) {
    engine::Log::Info("free coins: still locked; nothing claimed");
    return;
  }
  // The lock and the coins land in one write; a refused one changes nothing.
  bool landed = false;
  {
    engine::SaveFile::Batch claim(engine::Storage::Save());
    CoinGiftLock::Save(timerCounterrKey, *now);
    // Commit runs only if the coins were accepted, so the lock cannot be committed without them.
    landed = EventBroker::CallAddCoinRequest(static_cast<float>(coins)).success && claim.Commit();
  }
  if (!landed) {
    engine::Log::Error("free coins: the claim could not be saved; nothing was paid");
    return;
  }
  // Set before CheckState, because the answer clears it; set afterwards, it could outlast an
  // answer given at once and block later claims.
  claimPending_ = true;
  Show(claimButton, false);
  CheckState();
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
    analytics->SendResourceEvent(true, AnalyticsEventManager::ResourceType::coin, static_cast<float>(coins), "ReturningReward");
  if (NotificationManager* notifications = ServiceLocator::TryFind<NotificationManager>()) notifications->FreeCoinAvailable();
}

std::string FreeCoinIn8Hours::Describe() const {
  const engine::Object* button = claimButton.Get();
  return fmt::format("claim={} timer={}", button != nullptr && button->activeSelf() ? "shown" : "hidden",
                     timerText.Get() != nullptr ? timerText->text() : "-");
}
