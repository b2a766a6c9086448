#pragma once
// The coin-ad popup: its button asks for one "coin" rewarded ad. When the ad was watched to the
// end the lock is saved, `coinReward` base coins are paid at once and a coin flies to the menu's
// coin counter; the popup closes 0.5 s after the flight. Only an ad the button asked for pays,
// once: a second report of the same ad, or one nobody asked for, pays nothing. A cancelled ad
// closes the popup; an ad that could not load gives the button back.

#include "foundation/navigation/Popup.h"

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/time/AnimationCurve.h"

#include <functional>
#include <string>

class Popup_CoinAd : public Popup {
 public:
  static constexpr float flightDelay = 0.3f;
  static constexpr float closeDelay = 0.5f;

  engine::ObjectHandle targetCoin;
  std::string coinTemplate;  // asset template of the flying coin
  engine::ObjectHandle coinParent;
  bool isButtonPress = false;
  float coinReward = 20;
  float movingTime = 0.8f;
  engine::AnimationCurve movingRewardCurveX = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  engine::AnimationCurve movingRewardCurveY = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  std::function<void()> onCompelet;
  engine::ObjectHandle watchButton;

  void SetUp(const engine::ObjectHandle& coinTarget, std::function<void()> onComplete);
  void OnPressButton();
  void AdCoinButton();
  void CoinAdEnd();
  void CoinAdCancel();
  void NoInternet();
  void CoinAnimation();
  void Close() override;

  bool paid() const { return paid_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Subscribe(bool on);
  bool paid_ = false;
  bool closed_ = false;
  bool subscribed_ = false;
};
