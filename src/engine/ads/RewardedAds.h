#pragma once
// The device's rewarded-video ad service, as this build has it: no ad network is reached; ads are
// "loaded" on the next frame and "shown" either by a presenter (the desktop game shows a short
// full-screen panel with a close button, RewardedAdPanel) or, without one, by the scripted
// outcome of the show (tests).
//
// The game configures it with its application id, prepares the ad of a placement id in advance,
// asks whether it is loaded and shows it. What happens comes back on later frames through the
// listeners registered at that moment, and only through them: an ad loaded, an ad closed (watched
// to its reward or not), an error. With no listener registered, the callbacks are lost, as with
// the phone's service.
//
// Placement and application ids are never written to the log.

#include "engine/core/FrameHook.h"
#include "engine/core/LaterCalls.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

struct RewardedAdClosed {
  std::string placementId;
  bool rewarded = false;  // watched to its reward
};

struct RewardedAdError {
  std::string placementId;
  std::string reason;
};

struct RewardedAdListener {
  std::function<void(const std::string& placementId)> onLoaded;
  std::function<void(const RewardedAdClosed& closed)> onClosed;
  std::function<void(const RewardedAdError& error)> onError;
};

// How a shown ad ends when no presenter shows it.
enum class RewardedAdOutcome {
  Reward,       // watched to the end, then closed
  Cancel,       // closed early
  Error,        // the show fails
  DoubleClose,  // watched to the end, and the close is reported twice
};

class RewardedAds {
 public:
  // Shows an ad of a placement; `close(rewarded)` must be called once when it is closed.
  using Presenter = std::function<void(const std::string& placementId, std::function<void(bool rewarded)> close)>;

  RewardedAds();
  ~RewardedAds();
  RewardedAds(const RewardedAds&) = delete;
  RewardedAds& operator=(const RewardedAds&) = delete;

  void Configure(const std::string& appId);
  bool configured() const { return configured_; }

  // Loads the placement's ad; on a later frame the listeners hear of it being loaded (or of an
  // error: not configured, an empty placement id, a scripted load failure).
  void Prepare(const std::string& placementId);
  bool IsLoaded(const std::string& placementId) const { return loaded_.contains(placementId); }
  // Shows the placement's ad. One that is still loading is shown once it has loaded; one that is
  // neither loaded nor loading ends with an error. Showing uses the loaded ad up.
  void Show(const std::string& placementId);

  // Answers an id for Unregister.
  int RegisterListener(RewardedAdListener listener);
  void UnregisterListener(int id);
  size_t listenerCount() const { return listeners_.size(); }

  void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

  // ---- scripting (tests)
  // The outcomes of the next shows, in order; after them: Reward.
  void ScriptShow(RewardedAdOutcome outcome, std::string reason = "ad failed to show");
  // The next prepares of a placement fail with `reason`.
  void ScriptLoadFailure(const std::string& placementId, std::string reason = "no fill");

  // Delivers what is due. Called by the frame hook; by hand only when no engine is live.
  void Update();
  size_t pendingCount() const { return due_.size(); }

  // ---- records, for tests
  const std::vector<std::string>& prepared() const { return prepared_; }
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  void Later(std::function<void()> deliver) { due_.Add(std::move(deliver)); }
  void RaiseLoaded(const std::string& placementId);
  void RaiseClosed(const RewardedAdClosed& closed);
  void RaiseError(const RewardedAdError& error);
  void Present(const std::string& placementId);

  bool configured_ = false;
  std::set<std::string> loaded_;
  std::set<std::string> loading_;
  std::set<std::string> showWhenLoaded_;
  std::map<std::string, std::deque<std::string>> loadFailures_;
  std::deque<std::pair<RewardedAdOutcome, std::string>> showScript_;
  std::map<int, RewardedAdListener> listeners_;
  int lastListener_ = 0;
  Presenter presenter_;
  LaterCalls due_;
  std::vector<std::string> prepared_;
  std::vector<std::string> shown_;
  FrameHook hook_;
};

}  // namespace engine
