/*
 * Holds one platform object for the whole process and builds the device's own. ForDevice makes the
 * services in dependency order, handing later ones the settings, store or recorder they are built
 * on, and the caller passes the result to Install. Install and Current write and read one shared
 * pointer, so a platform that is replaced lives on until its last holder lets go of it.
 */
#include "online/OnlinePlatform.h"

#include "engine/ads/RewardedAdPanel.h"
#include "engine/net/HttpClient.h"

#include <utility>

namespace {
std::shared_ptr<OnlinePlatform>& Installed() {
  static std::shared_ptr<OnlinePlatform> platform;
  return platform;
}
}  // namespace

std::shared_ptr<OnlinePlatform> OnlinePlatform::ForDevice() {
  auto p = std::make_shared<OnlinePlatform>();
  p->settings = std::make_shared<engine::Settings>(engine::Settings::Load());
  p->secureStore = std::make_shared<engine::SecureStore>();
  p->device = std::make_shared<engine::Device>(*p->settings, *p->secureStore);
  p->http = std::make_shared<engine::HttpClient>(engine::HttpClientOptions::FromSettings(*p->settings));
  p->notifications = std::make_shared<engine::LocalNotifications>(
      engine::LocalNotifications::DefaultPath(), engine::LocalNotifications::PermissionAnswerFrom(*p->settings));
  // The path stays empty unless the setting turns the events file on. The recorder is made either
  // way, because the three analytics services below share it.
  std::filesystem::path eventsFile;
  if (p->settings->GetBool("analytics.eventsFile", false)) eventsFile = engine::AnalyticsRecorder::DefaultPath();
  p->analyticsRecorder = std::make_shared<engine::AnalyticsRecorder>(eventsFile);
  p->attribution = std::make_shared<engine::AttributionService>(p->analyticsRecorder);
  p->regionalAttribution = std::make_shared<engine::RegionalAttributionService>(p->analyticsRecorder);
  p->gameAnalytics = std::make_shared<engine::GameAnalyticsService>(p->analyticsRecorder);
  p->bazaarStore = std::make_shared<engine::StoreBilling>("bazaar", engine::StoreBilling::DefaultPath("bazaar"));
  p->myketStore = std::make_shared<engine::StoreBilling>("myket", engine::StoreBilling::DefaultPath("myket"));
  p->rewardedAds = std::make_shared<engine::RewardedAds>();
  p->rewardedAds->SetPresenter(engine::RewardedAdPanel::Presenter());
  return p;
}

void OnlinePlatform::Install(std::shared_ptr<OnlinePlatform> platform) { Installed() = std::move(platform); }

std::shared_ptr<OnlinePlatform> OnlinePlatform::Current() { return Installed(); }
