/*
 * Turns a placement name into a shown ad, and the close of that ad into one game action. ShowAd
 * arms two flags, makes sure a listener is registered and asks the service to show; the close
 * comes back through OnRewardedClosed, which picks ProcessReward or ProccessCancelAd. Whichever
 * runs clears both flags, finds the placement's row in the action table, requests the next ad,
 * runs the row's function and takes the listener off again. Awake has to fill the id table and the
 * service pointer first; without a service, showing a known placement ends in CallAdWasntLoaded.
 */
#include "online/AdManager.h"

#include "online/AdCounter.h"
#include "online/AnalyticsEventManager.h"
#include "online/OnlinePlatform.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "menu/winstreak/WinStreakDisplay.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/storage/Settings.h"

#include <array>

namespace {

// What a rewarded or cancelled ad of each placement does, in the order an id is matched.
struct PlacementAction {
  const char* name;
  const char* category;   // of the "Ad" design event
  bool designEventFirst;  // sent before the reward instead of after it
  void (*reward)();
  void (*cancel)();       // nullptr: the cancel raises nothing
};

void CountView(const char* placement) {
  if (const AdCounter::Placement* p = AdCounter::Of(placement)) AdCounter::CountAd(*p);
}

void DailySpinReward() {
  // The callback is empty while no wheel has set it, and calling an empty std::function throws, so
  // it is tested first.
  if (AdManager::dailySpinAdWasShown) AdManager::dailySpinAdWasShown();
  else engine::Log::Warning("AdManager: no daily wheel to tell of its ad");
}

void EnergyReward() {
  // Counted before the event, so a screen that asks the energy counter in response already sees
  // this view.
  CountView("energy");
  EventBroker::CallAddEnergyRequest(1);
}

void PoliceReward() {
  CountView("police");
  EventBroker::CallPoliceAdEnd();
}

void MoveAfterLoseReward() {
  // Here the event goes first: code that runs inside this call still finds the count without this
  // view.
  EventBroker::CallnoMoreMoveAdEnd();
  CountView("move-after-lose");
}

void MoveBeforeStartReward() {
  CountView("move-before-start");
  GameSceneManager* scene = GameSceneManager::Instance();
  if (scene == nullptr) return;
  // From the menu the level starts with three more moves; the level popup of a lost level
  // restarts it with the same three moves (a heart is spent, as with its play button).
  if (GameSceneManager::MenuIsActive()) {
    scene->LoadGameSceneAt(3);
    return;
  }
  WinStreakDisplay::EndStreakIfAtStake(scene->currentLevel);
  scene->RestartLevel(3);
}

void CoinReward() { EventBroker::CallCoinAdEnd(); }

// The row order decides when two placements are set to the same id: with one id for energy and
// police, a close is paid as energy, since NameOf stops at the first match. The category can
// differ from the name: coin reports as free-ad.
constexpr std::array kActions{
    PlacementAction{"daily-spin", "daily-spin", true, &DailySpinReward, nullptr},
    PlacementAction{"energy", "energy", false, &EnergyReward, nullptr},
    PlacementAction{"police", "police", false, &PoliceReward, &EventBroker::CallPoliceAdCancel},
    PlacementAction{"move-after-lose", "move-after-lose", false, &MoveAfterLoseReward,
                    &EventBroker::CallMovesInGameAdCancel},
    PlacementAction{"move-before-start", "move-before-start", false, &MoveBeforeStartReward, nullptr},
    PlacementAction{"coin", "free-ad", false, &CoinReward, &EventBroker::CallCoinAdCancel},
};

// ProcessReward and ProccessCancelAd dereference the result unchecked. That holds because their
// names come from NameOf, which returns only names of this table.
const PlacementAction* ActionOf(const std::string& name) {
  for (const PlacementAction& a : kActions)
    if (name == a.name) return &a;
  return nullptr;
}

void SendAdDesignEvent(const PlacementAction& action) {
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  if (analytics == nullptr) return;
  // The level is sent one higher than the bus answers: 4 with the energy row becomes the event
  // "Ad:energy:5".
  analytics->SendDesignEvent("Ad", action.category, std::to_string(EventBroker::CallReturnOpenLevel() + 1));
}

}  // namespace

const std::vector<std::string>& AdManager::PlacementNames() {
  // Has to hold the same names as kActions. A name missing here gets no id, so ShowAd ignores it;
  // one missing there could be shown, but its close would pay nothing.
  static const std::vector<std::string> names = {"police", "daily-spin", "move-before-start",
                                                 "move-after-lose", "energy", "coin"};
  return names;
}

// ---------------------------------------------------------------- lifecycle

void AdManager::Awake() {
  // A duplicate leaves before isInstance_ is set, which makes its Start and OnDestroy do nothing.
  if (AdManager* live = Instance(); live && live != this) {
    engine().Destroy(this);
    return;
  }
  instance_ = engine::MakeHandle(this);
  isInstance_ = true;
  engine().DontDestroyOnLoad(gameObject());

  std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current();
  if (platform) {
    ads_ = platform->rewardedAds;
    device_ = platform->device;
  }
  const engine::Settings* settings = platform && platform->settings ? platform->settings.get() : nullptr;
  appId_ = settings ? settings->GetString("ads.appId") : std::string();
  idDictionary.clear();
  for (const std::string& name : PlacementNames()) {
    std::string id = settings ? settings->GetString("ads.placements." + name) : std::string();
    if (id.empty()) id = name;
    idDictionary.emplace_back(name, std::move(id));
  }
  if (!ads_) engine::Log::Info("AdManager: no ad service; no ad is shown");
}

void AdManager::Start() {
  if (!isInstance_ || !ads_) return;
  ads_->Configure(appId_);
}

void AdManager::OnDestroy() {
  if (!isInstance_) return;
  StopListening();
  if (instance_.Get() == this) instance_.Reset();
}

// ---------------------------------------------------------------- look-ups

std::optional<std::string> AdManager::IdOf(std::string_view name) const {
  for (const auto& [n, id] : idDictionary)
    if (n == name) return id;
  return std::nullopt;
}

std::optional<std::string> AdManager::NameOf(std::string_view placementId) const {
  if (placementId.empty()) return std::nullopt;
  for (const PlacementAction& action : kActions) {
    std::optional<std::string> id = IdOf(action.name);
    if (id && *id == placementId) return std::string(action.name);
  }
  return std::nullopt;
}

bool AdManager::InternetReachable() const { return device_ && device_->internetReachable(); }

// ---------------------------------------------------------------- asking

void AdManager::Listen() {
  // PrepareAd and ShowAd both come here. A second registration would overwrite listenerId_ and
  // leave the first with no id to unregister it by.
  if (listening || !ads_) return;
  // The callbacks hold a handle instead of this, so one that arrives after the component is gone
  // gets nullptr and does nothing.
  engine::Handle<AdManager> self = engine::MakeHandle(this);
  engine::RewardedAdListener listener;
  listener.onLoaded = [self](const std::string& id) {
    if (AdManager* m = self.Get()) m->OnRewardedLoaded(id);
  };
  listener.onClosed = [self](const engine::RewardedAdClosed& closed) {
    if (AdManager* m = self.Get()) m->OnRewardedClosed(closed);
  };
  listener.onError = [self](const engine::RewardedAdError& error) {
    if (AdManager* m = self.Get()) m->OnError(error);
  };
  listenerId_ = ads_->RegisterListener(std::move(listener));
  listening = true;
}

void AdManager::StopListening() {
  if (listening && ads_) ads_->UnregisterListener(listenerId_);
  listening = false;
  listenerId_ = 0;
}

void AdManager::PrepareAd(const std::string& name) {
  std::optional<std::string> id = IdOf(name);
  if (!id || !ads_ || !InternetReachable()) return;
  ads_->Prepare(*id);
  Listen();
}

void AdManager::ShowAd(const std::string& name) {
  std::optional<std::string> id = IdOf(name);
  if (!id) return;
  if (!InternetReachable() || !ads_) {
    EventBroker::CallAdWasntLoaded();
    return;
  }
  canProcessRewards = true;
  canProcessCancel = true;
  // A listener taken off by the last dispatch is put back, also for an ad that is loaded already.
  Listen();
  if (!ads_->IsLoaded(*id)) ads_->Prepare(*id);
  ads_->Show(*id);
}

// ---------------------------------------------------------------- callbacks

void AdManager::OnRewardedLoaded(const std::string&) {}

void AdManager::OnError(const engine::RewardedAdError& error) {
  engine::Log::Warning("placement: " + NameOf(error.placementId).value_or("unknown") + " error: " + error.reason);
}

void AdManager::OnRewardedClosed(const engine::RewardedAdClosed& reward) {
  engine::Log::Info("AdManager: {} closed, {}", NameOf(reward.placementId).value_or("unknown placement"),
                    reward.rewarded ? "watched to its reward" : "not watched to the end");
  if (reward.rewarded) ProcessReward(reward.placementId);
  else ProccessCancelAd(reward.placementId);
}

void AdManager::ProcessReward(const std::string& placementId) {
  if (!canProcessRewards) return;
  // One show ends once: neither its reward nor its cancel can follow.
  canProcessRewards = false;
  canProcessCancel = false;
  if (std::optional<std::string> name = NameOf(placementId)) {
    const PlacementAction& action = *ActionOf(*name);
    engine::Log::Info("AdManager: reward of {}", *name);
    // Requested while the listener is still on, so the Listen inside adds nothing; StopListening
    // below takes it off, and the next prepare or show registers again.
    PrepareAd(*name);
    // The level number is read at sending time, so for rows that send afterwards it is the bus's
    // answer once the reward has run.
    if (action.designEventFirst) SendAdDesignEvent(action);
    action.reward();
    if (!action.designEventFirst) SendAdDesignEvent(action);
  }
  StopListening();
}

void AdManager::ProccessCancelAd(const std::string& placementId) {
  if (!canProcessCancel) return;
  canProcessRewards = false;
  canProcessCancel = false;
  if (std::optional<std::string> name = NameOf(placementId)) {
    const PlacementAction& action = *ActionOf(*name);
    engine::Log::Info("AdManager: {} cancelled", *name);
    PrepareAd(*name);
    // daily-spin, energy and move-before-start have no cancel function; for them a cancel just
    // prepares the next ad. A cancel counts no view and sends no design event.
    if (action.cancel) action.cancel();
  }
  StopListening();
}
