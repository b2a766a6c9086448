/*
 * Runs one rewarded coin ad from the press to the coin's flight. The press sets isButtonPress and
 * asks for the ad; the answer arrives through the EventBroker events that are subscribed while the
 * popup is enabled. An end, a cancel or a failed load counts only while that flag is set, and
 * clears it. The payment is saved before the animation, which only shows it and then closes the
 * popup.
 */
#include "menu/timed_rewards/Popup_CoinAd.h"

#include "foundation/events/EventBroker.h"
#include "online/AdManager.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/scene/Assets.h"
#include "engine/time/Tweens.h"

void Popup_CoinAd::SetUp(const engine::ObjectHandle& coinTarget, std::function<void()> onComplete) {
  targetCoin = coinTarget;
  onCompelet = std::move(onComplete);
}

void Popup_CoinAd::OnEnable() { Subscribe(true); }
void Popup_CoinAd::OnDisable() { Subscribe(false); }

// subscribed_ keeps the calls paired, so enabling twice cannot register a handler twice and have
// one event handled twice.
void Popup_CoinAd::Subscribe(bool on) {
  if (on == subscribed_) return;
  subscribed_ = on;
  if (on) {
    EventBroker::CoinAdEnd.Subscribe(this, &Popup_CoinAd::CoinAdEnd);
    EventBroker::CoinAdCancel.Subscribe(this, &Popup_CoinAd::CoinAdCancel);
    EventBroker::AdWasntLoaded.Subscribe(this, &Popup_CoinAd::NoInternet);
  } else {
    EventBroker::CoinAdEnd.Unsubscribe(this, &Popup_CoinAd::CoinAdEnd);
    EventBroker::CoinAdCancel.Unsubscribe(this, &Popup_CoinAd::CoinAdCancel);
    EventBroker::AdWasntLoaded.Unsubscribe(this, &Popup_CoinAd::NoInternet);
  }
}

void Popup_CoinAd::OnPressButton() { AdCoinButton(); }

void Popup_CoinAd::AdCoinButton() {
  if (isButtonPress || paid_) return;
  // Set before ShowAd and before the direct NoInternet call, since the handlers ignore an answer
  // while it is false.
  isButtonPress = true;
  engine::Log::Info("coin ad: asking for the ad");
  if (engine::Object* button = watchButton.Get()) button->SetActive(false);
  if (AdManager* ads = AdManager::Instance()) ads->ShowAd("coin");
  else {
    engine::Log::Warning("coin ad: no ad service");
    NoInternet();
  }
  EventBroker::CallPlaySound("CLICK-2");
}

void Popup_CoinAd::CoinAdEnd() {
  if (!isButtonPress) {
    engine::Log::Info("coin ad: an ad end nobody asked for pays nothing");
    return;
  }
  isButtonPress = false;
  // The lock and the coins land in one write before the flight: leaving now loses nothing, and a
  // refused one pays nothing and locks nothing.
  bool landed = false;
  {
    engine::SaveFile::Batch reward(engine::Storage::Save());
    // The callback runs inside the batch so that what it saves, the lock, is committed together
    // with the coins.
    if (onCompelet) onCompelet();
    landed = EventBroker::CallAddCoinRequest(coinReward).success && reward.Commit();
  }
  if (!landed) {
    engine::Log::Error("coin ad: the reward could not be saved; nothing was paid");
    return;
  }
  paid_ = true;
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
    analytics->SendResourceEvent(true, AnalyticsEventManager::ResourceType::coin, coinReward, "CoinAd");
  Invoke("CoinAnimation", flightDelay, [this] { CoinAnimation(); });
}

void Popup_CoinAd::CoinAdCancel() {
  if (!isButtonPress) return;
  isButtonPress = false;
  Close();
}

// With the flag cleared and the button back, the player can press again for another try.
void Popup_CoinAd::NoInternet() {
  if (!isButtonPress) return;
  isButtonPress = false;
  if (engine::Object* button = watchButton.Get()) button->SetActive(true);
}

void Popup_CoinAd::CoinAnimation() {
  EventBroker::CallPlaySound("piggie-Coin-Sound");
  engine::Object* parent = coinParent.Get();
  engine::Object* coin = nullptr;
  if (parent != nullptr && !coinTemplate.empty()) coin = engine().assets().Instantiate(coinTemplate, parent);
  engine::Handle<Popup_CoinAd> self = engine::MakeHandle(this);
  const auto closeLater = [self] {
    if (Popup_CoinAd* popup = self.Get()) popup->Invoke("Close", closeDelay, [self] {
        if (Popup_CoinAd* p = self.Get()) p->Close();
      });
  };
  if (coin == nullptr) {
    closeLater();
    return;
  }
  coin->transform().SetPosition(parent->transform().position());
  engine::ObjectHandle coinHandle = coin->handle();
  const engine::Object* target = targetCoin.Get();
  // Without a target the coin stays where it is, but the tweens still run and lead to the close.
  const engine::Vec3 end = target != nullptr ? target->transform().position() : coin->transform().position();
  const float time = movingTime;
  const engine::AnimationCurve curveX = movingRewardCurveX, curveY = movingRewardCurveY;
  // The callbacks hold copies and handles because the popup or the coin may be gone when they run.
  // With the default times the coin grows for 0.2 s and flies for 0.8 s, and the close follows 0.5
  // s later: 1.5 s from here, or 1.8 s from the payment with flightDelay.
  engine::Tweens::Scale(*coin, 1.2f, 0.2f).OnComplete([coinHandle, end, time, curveX, curveY, closeLater] {
    engine::Object* c = coinHandle.Get();
    if (c == nullptr) return;
    engine::Tweens::MoveX(*c, end.x, time).SetEase(curveX);
    engine::Tweens::MoveY(*c, end.y, time).SetEase(curveY);
    engine::Tweens::Scale(*c, 1.0f, time).OnComplete([coinHandle, closeLater] {
      if (engine::Object* done = coinHandle.Get()) done->engine().Destroy(done);
      closeLater();
    });
  });
}

void Popup_CoinAd::Close() {
  // The delayed close and another one may both arrive; only the first plays the sound and reaches
  // Popup::Close.
  if (closed_) return;
  closed_ = true;
  EventBroker::CallPlaySound("CLICK-2");
  Popup::Close();
}
