#pragma once
// The coin-ad button of the menu: from open level 5 on, it opens Popup_CoinAd, whose "coin" ad
// pays coins and locks the button for 2 hours ("Timer_Counterr_CoinAdIn2Hours"). Locked or ready
// is decided from the back end's clock at every enabling and after each watched ad; without an
// answer the button stays usable and shows its error text.

#include "menu/timed_rewards/TimedCoinGift.h"

#include "engine/animation/Animator.h"
#include "engine/core/Object.h"

class CoinAdUI : public TimedCoinGift {
 public:
  static constexpr const char* key = "Timer_Counterr_CoinAdIn2Hours";
  static constexpr double lockSeconds = 2 * 3600.0;
  static constexpr int fromOpenLevel = 5;

  engine::Handle<engine::Text> ReadyText;
  engine::ObjectHandle timerErrorText, adButton, OffImage, onImage, SunRayEffectImage, StarsMapButtons;
  engine::ObjectHandle coinTarget;
  // The button's clip (content/animators/CoinAdButton.json), playing while the button is ready.
  engine::Handle<engine::Animator> animator;

  CoinAdUI() { timerCounterrKey = key; }

  void ShowAdCoin();
  void OnButtonPress();
  void OpenPopUp_CoinAd();
  // Run when the popup's ad was watched: the lock is saved from the server-based clock, when it
  // is known, and the state is checked again.
  void OnAdWatched();

  bool locked() const { return locked_; }
  std::string Describe() const override;

 protected:
  void OnEnable() override;
  double LockSeconds() const override { return lockSeconds; }
  void OnTime(const engine::DateTime& now) override;
  void OnTimeFailed() override;

 private:
  void Ready(bool error);
  bool locked_ = false;
};
