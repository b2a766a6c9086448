#pragma once
// The one entry to rewarded video ads. Screens ask for an ad by placement name ("energy",
// "coin", ...); the manager prepares and shows it on the platform's ad service and, when the ad
// is closed, hands out that placement's reward, or reports the cancel, through direct calls and
// the bus. Before offering a rationed placement a screen asks its counter (AdCounter.h).
//
// Every show pays at most one reward or one cancel, however often the service reports the close;
// the manager listens to the service from each prepare or show until that dispatch. A show
// without internet raises the bus's AdWasntLoaded at once, so the waiting screen gives its button
// back. A placement id the manager does not know (in a callback) pays nothing.
//
// Settings: "ads.appId" (the ad service's application id) and "ads.placements.<name>" (the
// placement ids). A placement whose id is not set goes by its name on the service. Neither the
// application id nor a placement id is written to the log: lines name the placement.
//
// One live instance for the whole run (Instance()); a later one removes itself.

#include "engine/ads/RewardedAds.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Device;
}

class AdManager : public engine::Component {
 public:
  static AdManager* Instance() { return instance_.Get(); }

  // The placement names, in the order of the id table.
  static const std::vector<std::string>& PlacementNames();

  // What the daily wheel does when its ad was watched; the wheel sets it while it exists.
  static inline std::function<void()> dailySpinAdWasShown;

  // placement name -> the ad service's placement id.
  std::vector<std::pair<std::string, std::string>> idDictionary;
  bool listening = false;
  bool canProcessRewards = false;
  bool canProcessCancel = false;

  // Loads the placement's ad in advance (nothing for an unknown name or without internet).
  void PrepareAd(const std::string& name);
  // Shows the placement's ad.
  void ShowAd(const std::string& name);

  // The ad service's callbacks.
  void OnRewardedLoaded(const std::string& placementId);
  void OnRewardedClosed(const engine::RewardedAdClosed& reward);
  void OnError(const engine::RewardedAdError& error);

  // Dispatch of a closed ad: the placement's reward, or its cancel.
  void ProcessReward(const std::string& placementId);
  void ProccessCancelAd(const std::string& placementId);

  // The placement name of an id, or nothing.
  std::optional<std::string> NameOf(std::string_view placementId) const;
  std::optional<std::string> IdOf(std::string_view name) const;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool InternetReachable() const;
  void Listen();
  void StopListening();

  static inline engine::Handle<AdManager> instance_;
  bool isInstance_ = false;
  int listenerId_ = 0;
  std::shared_ptr<engine::RewardedAds> ads_;
  std::shared_ptr<engine::Device> device_;
  std::string appId_;
};
