/*
 * Shows the coin-ad button either locked with a countdown or ready, and opens its popup. OnTime
 * and OnTimeFailed take the outcome of a clock check and set `locked_`, which OpenPopUp_CoinAd
 * reads. A watched ad comes back through OnAdWatched, which saves the moment and has the state
 * checked again.
 */
#include "menu/timed_rewards/CoinAdUI.h"

#include "menu/timed_rewards/CoinGiftLock.h"
#include "menu/timed_rewards/Popup_CoinAd.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

namespace {

void Show(const engine::ObjectHandle& object, bool on) {
  if (engine::Object* o = object.Get()) o->SetActive(on);
}

}  // namespace

void CoinAdUI::OnEnable() {
  ShowAdCoin();
  CheckState();
}

void CoinAdUI::ShowAdCoin() {
  // Open level 4 hides the whole object; level 5 leaves it as it is.
  if (EventBroker::CallReturnOpenLevel() < fromOpenLevel) gameObject().SetActive(false);
}

void CoinAdUI::OnTime(const engine::DateTime& now) {
  // An error text left by an earlier failed check must go whether the button turns out locked or
  // ready.
  Show(timerErrorText, false);
  if (std::optional<engine::DateTime> unlock = LockedUntil(now)) {
    locked_ = true;
    Show(OffImage, true);
    if (engine::Text* t = timerText.Get()) t->gameObject().SetActive(true);
    if (engine::Text* t = ReadyText.Get()) t->gameObject().SetActive(false);
    for (const engine::ObjectHandle* o : {&onImage, &adButton, &SunRayEffectImage, &StarsMapButtons}) Show(*o, false);
    if (engine::Animator* clip = animator.Get()) clip->SetEnabled(false);
    StartCountdown(*unlock);
    return;
  }
  Ready(false);
}

void CoinAdUI::OnTimeFailed() { Ready(true); }

// Serves both outcomes: with `error` the button stays usable, but the error text takes the place
// of the ready text.
void CoinAdUI::Ready(bool error) {
  locked_ = false;
  StopCountdown();
  Show(OffImage, false);
  if (engine::Text* t = timerText.Get()) t->gameObject().SetActive(false);
  if (engine::Text* t = ReadyText.Get()) t->gameObject().SetActive(!error);
  for (const engine::ObjectHandle* o : {&onImage, &adButton, &SunRayEffectImage, &StarsMapButtons}) Show(*o, true);
  if (engine::Animator* clip = animator.Get()) clip->SetEnabled(true);
  Show(timerErrorText, error);
}

// The click sounds even when the button is locked and no popup opens.
void CoinAdUI::OnButtonPress() {
  OpenPopUp_CoinAd();
  EventBroker::CallPlaySound("CLICK-2");
}

void CoinAdUI::OpenPopUp_CoinAd() {
  if (locked_) return;
  ClientCoordinator* screens = ClientCoordinator::Instance();
  Popup_CoinAd* popup = screens != nullptr ? screens->OpenPopup<Popup_CoinAd>() : nullptr;
  if (popup == nullptr) return;
  // The popup may outlast this button, so its callback looks the button up through a handle.
  engine::Handle<CoinAdUI> self = engine::MakeHandle(this);
  popup->SetUp(coinTarget, [self] {
    if (CoinAdUI* button = self.Get()) button->OnAdWatched();
  });
}

void CoinAdUI::OnAdWatched() {
  if (std::optional<engine::DateTime> now = ServerNow()) CoinGiftLock::Save(timerCounterrKey, *now);
  else engine::Log::Info("coin ad: the server's clock is not known; no lock is written");
  CheckState();
}

std::string CoinAdUI::Describe() const {
  return fmt::format("{} timer={}", locked_ ? "locked" : "ready", timerText.Get() != nullptr ? timerText->text() : "-");
}
