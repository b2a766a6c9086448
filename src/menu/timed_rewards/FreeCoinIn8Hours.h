#pragma once
// The free-coin tile: 2 coins, then locked for 8 hours. A self-contained component: the shop
// places the tile among its small bundles with TimedRewardsScreens::BuildFreeCoinTile, which
// makes the objects below.
//
// Each enabling asks the back end's clock: locked (the last claim, "Timer_Counterr_FreeCoinIn8Hours",
// plus 8 hours is not before now) shows the countdown, ready shows the claim button, no answer
// shows the error text and nothing to claim. A claim needs the server-based clock; from the claim
// until the next answer the button takes no press, so a claim pays once.

#include "menu/timed_rewards/TimedCoinGift.h"

#include "engine/core/Object.h"

class FreeCoinIn8Hours : public TimedCoinGift {
 public:
  static constexpr const char* key = "Timer_Counterr_FreeCoinIn8Hours";
  static constexpr double lockSeconds = 8 * 3600.0;
  static constexpr int coins = 2;

  engine::ObjectHandle pricesText, claimButton, timerErrorText, icon;

  FreeCoinIn8Hours() { timerCounterrKey = key; }

  void OnPressButton();
  void ClaimFreeReward();

  bool claimPending() const { return claimPending_; }
  std::string Describe() const override;

 protected:
  void OnEnable() override;
  double LockSeconds() const override { return lockSeconds; }
  void OnTime(const engine::DateTime& now) override;
  void OnTimeFailed() override;

 private:
  bool claimPending_ = false;
};
