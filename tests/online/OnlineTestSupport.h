#pragma once
// Shared set-up for tests of the online services: a live engine, the user's folders in a
// temporary folder, and an online platform of test instances installed for the test (settings
// given by the test, a credential store and device in the temporary folder, an HTTP client with
// short time-outs, notifications in memory and analytics recorded in memory).

#include "online/OnlinePlatform.h"
#include "online/ServerConnection.h"

#include "foundation/events/EventBroker.h"
#include "foundation/services/ServiceLocator.h"

#include "engine/storage/BackgroundWriter.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace onlinetest {

// Steps frames, with a short real pause since the network runs in real time, until `done` holds;
// false when the frames ran out first.
inline bool StepUntil(engine::Engine& engine, const std::function<bool()>& done, int maxFrames = 4000) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    engine.Step(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Steps until no request is in flight (and a few frames more for what their answers start).
inline void Settle(engine::Engine& engine, engine::IHttpClient& http) {
  for (int round = 0; round < 3; ++round) {
    engine::BackgroundWriter::Get().Flush();
    StepUntil(engine, [&] { return http.pendingCount() == 0 && engine::BackgroundWriter::Get().waiting() == 0; });
    engine.StepFrames(2);
  }
}

// A platform of test instances; `http` defaults to a real client with short time-outs.
inline std::shared_ptr<OnlinePlatform> MakePlatform(const nlohmann::json& settings,
                                                    std::shared_ptr<engine::IHttpClient> http = nullptr) {
  auto p = std::make_shared<OnlinePlatform>();
  p->settings = std::make_shared<engine::Settings>(engine::Settings::FromJson(settings));
  p->secureStore = std::make_shared<engine::SecureStore>();
  p->device = std::make_shared<engine::Device>(*p->settings, *p->secureStore);
  if (!http) {
    engine::HttpClientOptions options;
    options.requestTimeoutSeconds = 2;
    options.connectTimeoutSeconds = 2;
    http = std::make_shared<engine::HttpClient>(options);
  }
  p->http = std::move(http);
  p->notifications = std::make_shared<engine::LocalNotifications>();
  p->analyticsRecorder = std::make_shared<engine::AnalyticsRecorder>();
  p->attribution = std::make_shared<engine::AttributionService>(p->analyticsRecorder);
  p->regionalAttribution = std::make_shared<engine::RegionalAttributionService>(p->analyticsRecorder);
  p->gameAnalytics = std::make_shared<engine::GameAnalyticsService>(p->analyticsRecorder);
  return p;
}

// Engine, folders and a clean bus, registry and client flags for each test; the platform is the
// test's to install (Install below).
class OnlineTest : public ::testing::Test {
 protected:
  OnlineTest() {
    EventBroker::ResetAllForTests();
    ServiceLocator::Clear();
    ServerConnection::SetSceneFlow({});
    ServerConnection::ResetRunFlags();
  }
  ~OnlineTest() override {
    OnlinePlatform::Install(nullptr);
    ServerConnection::SetSceneFlow({});
    ServerConnection::ResetRunFlags();
    ServiceLocator::Clear();
    EventBroker::ResetAllForTests();
  }

  void Install(std::shared_ptr<OnlinePlatform> p) {
    platform = std::move(p);
    OnlinePlatform::Install(platform);
  }

  engine::SaveFile& save() { return engine::Storage::Save(); }

  engine::Engine engine;
  engine::ScopedStorage storage;
  std::shared_ptr<OnlinePlatform> platform;
};

}  // namespace onlinetest
