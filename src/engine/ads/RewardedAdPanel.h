#pragma once
// What the desktop game shows for a rewarded ad: a short full-screen panel over everything, with
// a countdown and a close button. Closed after the countdown, the ad counts as watched to its
// reward; closed before, as cancelled. A panel that goes without being closed (its scene
// unloaded) counts as cancelled.
//
// Built headless from canvas widgets, like every screen, so the window draws it like the rest.
//
//   ads.SetPresenter(RewardedAdPanel::Presenter());

#include "engine/ads/RewardedAds.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>

namespace engine {

class RewardedAdPanel : public Component {
 public:
  static constexpr float kDefaultSeconds = 5.0f;
  static constexpr int kSortingOrder = 1000;

  // A presenter that opens a panel of `seconds` in the live engine's current scene; without a
  // live engine the ad is closed at once without its reward.
  static RewardedAds::Presenter Presenter(float seconds = kDefaultSeconds);
  // Builds the panel's objects; `onClose(rewarded)` runs once.
  static RewardedAdPanel& Open(Engine& engine, float seconds, std::function<void(bool rewarded)> onClose);

  Button* closeButton() const { return close_.Get(); }
  float secondsLeft() const { return left_; }
  // Closes as a tap on the close button would.
  void Close();

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowCountdown();
  void Finish(bool rewarded);

  float left_ = 0;
  std::function<void(bool)> onClose_;
  Handle<Button> close_;
  Handle<Text> countdown_;
};

}  // namespace engine
