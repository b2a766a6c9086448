/*
 * Plays the part of a rewarded-ad service by moving placement ids from loading to loaded to used
 * up. Prepare and Show change that state, while the outcomes are queued with Later and reach the
 * listeners when Update runs, normally from the hook on the input phase. A shown ad ends as the
 * presenter says or, without one, as the next scripted outcome does.
 */
#include "engine/ads/RewardedAds.h"

#include "engine/core/Log.h"

#include <memory>
#include <utility>

namespace engine {

RewardedAds::RewardedAds() : hook_(FramePhase::Input, [this] { Update(); }) {}

// The hook's callback uses this object, so it is detached before the members go.
RewardedAds::~RewardedAds() { hook_.Detach(); }

void RewardedAds::Configure(const std::string& appId) {
  if (appId.empty()) Log::Warning("rewarded ads: configured without an application id");
  configured_ = true;
}

void RewardedAds::Prepare(const std::string& placementId) {
  // Recorded before any check, so refused and repeated calls appear here too.
  prepared_.push_back(placementId);
  if (!configured_ || placementId.empty()) {
    RewardedAdError error{placementId, configured_ ? "no placement id" : "the ad service is not configured"};
    Later([this, error] { RaiseError(error); });
    return;
  }
  // A repeated prepare queues nothing, so it brings no second loaded notice.
  if (loaded_.contains(placementId) || loading_.contains(placementId)) return;
  loading_.insert(placementId);
  Later([this, placementId] {
    loading_.erase(placementId);
    auto failures = loadFailures_.find(placementId);
    // Each load that comes due uses up one scripted failure. With one queued, the first load fails
    // and the next succeeds.
    if (failures != loadFailures_.end() && !failures->second.empty()) {
      std::string reason = std::move(failures->second.front());
      failures->second.pop_front();
      // The waiting show is dropped with the failed load, so a later successful one does not
      // present an ad unasked.
      showWhenLoaded_.erase(placementId);
      RaiseError({placementId, std::move(reason)});
      return;
    }
    loaded_.insert(placementId);
    RaiseLoaded(placementId);
    // Listeners hear that the ad is loaded before it is presented. The waiting shows are a set, so
    // several Show calls during one load leave a single entry.
    if (showWhenLoaded_.erase(placementId) > 0) Present(placementId);
  });
}

void RewardedAds::Show(const std::string& placementId) {
  shown_.push_back(placementId);
  if (loading_.contains(placementId)) {
    showWhenLoaded_.insert(placementId);
    return;
  }
  if (!loaded_.contains(placementId)) {
    RewardedAdError error{placementId, "the ad is not loaded"};
    Later([this, error] { RaiseError(error); });
    return;
  }
  Present(placementId);
}

void RewardedAds::Present(const std::string& placementId) {
  // The ad is used up before its outcome is known, so even a cancelled or failed show needs a new
  // Prepare.
  loaded_.erase(placementId);
  if (presenter_) {
    // Copies of the close callback share this flag, so the first call counts and later ones are
    // ignored. The result is queued even if the presenter closes at once, so listeners do not run
    // inside Show.
    auto closed = std::make_shared<bool>(false);
    presenter_(placementId, [this, placementId, closed](bool rewarded) {
      if (*closed) return;
      *closed = true;
      Later([this, placementId, rewarded] { RaiseClosed({placementId, rewarded}); });
    });
    return;
  }
  // An empty script means a reward. Entries are used up here only, so shows handled by a presenter
  // leave the script untouched.
  std::pair<RewardedAdOutcome, std::string> next{RewardedAdOutcome::Reward, ""};
  if (!showScript_.empty()) {
    next = std::move(showScript_.front());
    showScript_.pop_front();
  }
  switch (next.first) {
    case RewardedAdOutcome::Reward:
      Later([this, placementId] { RaiseClosed({placementId, true}); });
      break;
    case RewardedAdOutcome::Cancel:
      Later([this, placementId] { RaiseClosed({placementId, false}); });
      break;
    case RewardedAdOutcome::Error:
      Later([this, placementId, reason = next.second] { RaiseError({placementId, reason}); });
      break;
    case RewardedAdOutcome::DoubleClose:
      Later([this, placementId] {
        // Both reports go out in the same delivery, for testing that a listener grants one reward.
        RaiseClosed({placementId, true});
        RaiseClosed({placementId, true});
      });
      break;
  }
}

int RewardedAds::RegisterListener(RewardedAdListener listener) {
  // Ids start at 1 and are not reused after removal; the map is ordered by id, so listeners are
  // called in the order they registered.
  listeners_[++lastListener_] = std::move(listener);
  return lastListener_;
}

void RewardedAds::UnregisterListener(int id) { listeners_.erase(id); }

// Each raise goes to the listeners registered when it begins, from a copy, so a listener may
// unregister itself (or another) while it runs.
void RewardedAds::RaiseLoaded(const std::string& placementId) {
  std::map<int, RewardedAdListener> now = listeners_;
  for (auto& [id, l] : now)
    if (l.onLoaded) l.onLoaded(placementId);
}

void RewardedAds::RaiseClosed(const RewardedAdClosed& closed) {
  std::map<int, RewardedAdListener> now = listeners_;
  for (auto& [id, l] : now)
    if (l.onClosed) l.onClosed(closed);
}

void RewardedAds::RaiseError(const RewardedAdError& error) {
  std::map<int, RewardedAdListener> now = listeners_;
  for (auto& [id, l] : now)
    if (l.onError) l.onError(error);
}

void RewardedAds::ScriptShow(RewardedAdOutcome outcome, std::string reason) {
  showScript_.emplace_back(outcome, std::move(reason));
}

void RewardedAds::ScriptLoadFailure(const std::string& placementId, std::string reason) {
  // Failures queue up per placement and are used oldest first.
  loadFailures_[placementId].push_back(std::move(reason));
}

void RewardedAds::Update() { due_.RunDue(); }

}  // namespace engine
