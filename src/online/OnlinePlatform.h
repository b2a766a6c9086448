#pragma once
// The device services the online features stand on, for the whole run: the settings, the
// protected credential store, the device's identity, the HTTP client, the local notification
// service, the three analytics services, the billing services of the two stores and the
// rewarded-ad service.
//
// Start-up makes the device's own with ForDevice() once the engine is live and installs it;
// tests install their own (a fake back end's address in the settings, a scripted HTTP client).
// The online services read what they need from the installed platform when they are made. A
// service made while none is installed works offline: it sends nothing, plans nothing and
// reports nothing, and says so at most once in the log.
//
//   OnlinePlatform::Install(OnlinePlatform::ForDevice());

#include "engine/ads/RewardedAds.h"
#include "engine/device/AnalyticsRecorder.h"
#include "engine/device/AttributionService.h"
#include "engine/device/Device.h"
#include "engine/device/GameAnalyticsService.h"
#include "engine/net/IHttpClient.h"
#include "engine/device/LocalNotifications.h"
#include "engine/device/RegionalAttributionService.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"
#include "engine/store/StoreBilling.h"

#include <memory>

class OnlinePlatform {
 public:
  std::shared_ptr<engine::Settings> settings;
  std::shared_ptr<engine::SecureStore> secureStore;
  std::shared_ptr<engine::Device> device;
  std::shared_ptr<engine::IHttpClient> http;
  std::shared_ptr<engine::LocalNotifications> notifications;
  std::shared_ptr<engine::AnalyticsRecorder> analyticsRecorder;
  std::shared_ptr<engine::AttributionService> attribution;
  std::shared_ptr<engine::RegionalAttributionService> regionalAttribution;
  std::shared_ptr<engine::GameAnalyticsService> gameAnalytics;
  // The billing service of each store a build can be sold through.
  std::shared_ptr<engine::StoreBilling> bazaarStore;
  std::shared_ptr<engine::StoreBilling> myketStore;
  std::shared_ptr<engine::RewardedAds> rewardedAds;

  // The device's own services: settings from their files, the credential store and the
  // notification state in the user's folders, an HTTP client with the settings' time-outs, the
  // analytics events file when "analytics.eventsFile" is set, the stores' owned purchases in the
  // state folder (every purchase succeeds here) and ads shown as a short full-screen panel. Needs
  // a live engine (the HTTP client, the notification, store and ad services work in its frames).
  static std::shared_ptr<OnlinePlatform> ForDevice();

  // Makes `platform` the run's (nullptr: none).
  static void Install(std::shared_ptr<OnlinePlatform> platform);
  // The installed platform, or nullptr.
  static std::shared_ptr<OnlinePlatform> Current();
};
