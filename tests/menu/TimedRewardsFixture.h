#pragma once
// The menu scene with what the timed rewards stand on: the server clock (whose back-end answers
// the test gives), the rewarded-ad service's stand-in behind the ad manager, analytics and
// reminders that record what they are told, and a listener for unlimited-heart grants.

#include "menu/MenuFixture.h"

#include "foundation/time/TimeManager.h"
#include "online/AdManager.h"
#include "online/AnalyticsEventManager.h"
#include "online/NotificationManager.h"

#include "engine/ads/RewardedAds.h"
#include "engine/device/Device.h"
#include "engine/storage/SecureStore.h"

#include <fmt/format.h>

namespace timedtest {

class RecordingAnalytics : public AnalyticsEventManager {
 public:
  void SendResourceEvent(bool source, ResourceType type, float amount, const std::string& item) override {
    calls.push_back(fmt::format("{} {} {} {}", source ? "source" : "sink", ToString(type), amount, item));
  }
  int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
  std::vector<std::string> calls;
};

class RecordingReminders : public NotificationManager {
 public:
  void RegisterDailySpinNotification() override { ++dailySpin; }
  void FreeCoinAvailable() override { ++freeCoins; }
  void DailyRewardAvailable() override { ++dailyReward; }
  int dailySpin = 0, freeCoins = 0, dailyReward = 0;
};

struct HeartMinutes {
  std::vector<int> minutes;
  void Add(int m) { minutes.push_back(m); }
};

class TimedRewardsTest : public menutest::MenuTest {
 protected:
  TimedRewardsTest() {
    std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current();
    platform->secureStore = std::make_shared<engine::SecureStore>();
    platform->device = std::make_shared<engine::Device>(*platform->settings, *platform->secureStore);
    platform->rewardedAds = std::make_shared<engine::RewardedAds>();
    ads = platform->rewardedAds.get();
    engine::Object& services = eng->CreateObject("Services");
    eng->DontDestroyOnLoad(services);
    analytics = &services.AddComponent<RecordingAnalytics>();
    adManager = &services.AddComponent<AdManager>();
    timeKeeper = &services.AddComponent<TimeManager>();
    ServiceLocator::Register(*timeKeeper);
    reminders = std::make_shared<RecordingReminders>();
    ServiceLocator::Register(reminders);
    EventBroker::AddInfiniteEnergy.Subscribe(&hearts, &HeartMinutes::Add);
    eng->StepFrames(1);
    AnswerTime();  // the server clock is known from here on
  }
  ~TimedRewardsTest() override { EventBroker::AddInfiniteEnergy.Unsubscribe(&hearts, &HeartMinutes::Add); }

  // Answers every waiting back-end time request with the clock's time now.
  void AnswerTime() {
    std::vector<ServerConnection::TimeReceived> asked = std::move(server->asked);
    server->asked.clear();
    for (auto& answer : asked) answer(std::to_string(clock->UtcNow().unixSeconds()));
  }
  // Enters the menu and lets every part of it hear the server's time.
  void Enter(int frames = 3) {
    EnterMenu(frames);
    AnswerTime();
  }
  void ReEnter() {
    scenes->activeScene = GameSceneManager::Scenes::Game;
    eng->LoadScene(SceneNames::sGame);
    eng->StepFrames(2);
    Enter();
  }
  template <class T>
  T* Live() const {
    return eng->FindObjectOfType<T>(true);
  }
  engine::SaveFile& save() { return engine::Storage::Save(); }

  engine::RewardedAds* ads = nullptr;
  RecordingAnalytics* analytics = nullptr;
  AdManager* adManager = nullptr;
  TimeManager* timeKeeper = nullptr;
  std::shared_ptr<RecordingReminders> reminders;
  HeartMinutes hearts;
};

}  // namespace timedtest
