#pragma once
// Shared set-up for tests that start the whole game headless: each StartGame() is one run of the
// program over the same user folders (a fresh engine, bus, service registry and device services,
// the save file and credentials read again from disk), booted from the first scene and stepped
// until the menu asks for its first tab. The back end is a scripted HTTP client; analytics go to
// the platform's recorder; the clock is a manual one that the frames move forward.

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/scene/GameScenes.h"
#include "foundation/scene/RunningLevel.h"
#include "foundation/services/ServiceLocator.h"
#include "foundation/startup/StartGameLoadingScreen.h"
#include "online/OnlinePlatform.h"
#include "online/ServerConnection.h"
#include "support/ScriptedHttpClient.h"

#include "engine/device/Application.h"
#include "engine/time/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/rendering/Screen.h"
#include "engine/storage/BackgroundWriter.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace startuptest {

// The menu's tab handler as far as start-up needs it: notes the tab asked for and, like the real
// one once the tab has opened, runs the completion.
struct TabRecorder {
  std::vector<Ulvren::Tabs> tabs;
  std::vector<bool> animations;
  void Open(Ulvren::Tabs tab, const bus::Callback& onComplete, bool switchAnimation) {
    tabs.push_back(tab);
    animations.push_back(switchAnimation);
    if (onComplete) onComplete();
  }
};

// What the back end answers unless a test scripts otherwise.
inline constexpr const char* kLoginAnswer =
    R"({"login_info":{"username":"player-7","password":"pw-7"},"kavonel_id":"7",)"
    R"("credentials":{"access":"access-1","refresh":"refresh-1"}})";

class GameStartTest : public ::testing::Test {
 protected:
  GameStartTest() {
    GameScenes::ClearContent();
    ResetStatics();
    settings = {
        {"backend", {{"host", "http://127.0.0.1:8080"}}},
        {"app", {{"versionCode", 41}}},
        {"device", {{"osRelease", "13"}}},
        {"notifications", {{"permissionAnswer", "granted"}}},
        {"analytics",
         {{"attribution", {{"tokens", {{"first_app_open", "tok-first"}, {"tutorial_start", "tok-tutorial"}, {"app_open", "tok-open"}}}}},
          {"regional", {{"slugs", {{"first_app_open", "slug-first"}, {"tutorial_start", "slug-tutorial"}, {"app_open", "slug-open"}}}}}}},
    };
  }
  ~GameStartTest() override {
    EndRun();
    ResetStatics();
    GameScenes::ClearContent();
  }

  // What a new process starts from (the content added to the scenes stays: it stands for the
  // scenes' editor data).
  static void ResetStatics() {
    EventBroker::ResetAllForTests();
    ServiceLocator::Clear();
    ServerConnection::SetSceneFlow({});
    ServerConnection::ResetRunFlags();
    RunningLevel::Clear();
    StartGameLoadingScreen::SetPurchaseServiceFactory({});
    GameSceneManager::set = false;
    engine::Application::Reset();
    engine::Screen::Reset();
  }

  // Scripts the back end's usual answers on a new client.
  std::shared_ptr<testsupport::ScriptedHttpClient> MakeBackend() {
    auto client = std::make_shared<testsupport::ScriptedHttpClient>();
    client->Answer(engine::HttpMethod::Post, "/v0/api/player/signup/", 201, kLoginAnswer);
    client->Answer(engine::HttpMethod::Post, "/v0/api/player/token/refresh/", 200,
                   R"({"credentials":{"access":"access-2","refresh":"refresh-2"}})");
    client->Answer(engine::HttpMethod::Get, "/v0/api/common/time/", 200, R"({"server_timestamp":1772366400})");
    client->Answer(engine::HttpMethod::Get, "/v0/api/common/configuration/", 200,
                   R"({"results":[{"last_version":41,"support_version":1}]})");
    return client;
  }

  // One run of the game, up to the menu's first tab (false when it never came). `script` may add
  // to the back end's answers before the run starts.
  bool StartGame(const std::function<void(testsupport::ScriptedHttpClient&)>& script = {}, int maxFrames = 60 * 60) {
    EndRun();
    ResetStatics();
    engine.emplace();
    http = MakeBackend();
    if (script) script(*http);
    platform = std::make_shared<OnlinePlatform>();
    platform->settings = std::make_shared<engine::Settings>(engine::Settings::FromJson(settings));
    platform->secureStore = std::make_shared<engine::SecureStore>();
    platform->device = std::make_shared<engine::Device>(*platform->settings, *platform->secureStore);
    platform->http = makeHttp ? makeHttp() : http;
    platform->notifications = std::make_shared<engine::LocalNotifications>(engine::LocalNotifications::DefaultPath());
    platform->analyticsRecorder = std::make_shared<engine::AnalyticsRecorder>();
    platform->attribution = std::make_shared<engine::AttributionService>(platform->analyticsRecorder);
    platform->regionalAttribution = std::make_shared<engine::RegionalAttributionService>(platform->analyticsRecorder);
    platform->gameAnalytics = std::make_shared<engine::GameAnalyticsService>(platform->analyticsRecorder);
    platform->bazaarStore = std::make_shared<engine::StoreBilling>("bazaar", engine::StoreBilling::DefaultPath("bazaar"));
    platform->myketStore = std::make_shared<engine::StoreBilling>("myket", engine::StoreBilling::DefaultPath("myket"));
    platform->rewardedAds = std::make_shared<engine::RewardedAds>();
    OnlinePlatform::Install(platform);
    if (saveWriter) save().SetWriter(saveWriter);
    tabs = TabRecorder();
    EventBroker::OnOpenTab.Subscribe(&tabs, &TabRecorder::Open);
    GameScenes::Boot(*engine);
    const bool reached = engine->RunUntil([&] { return !tabs.tabs.empty(); }, maxFrames);
    engine->StepFrames(3);  // the start-up screen goes, the answers of the back end arrive
    return reached;
  }

  // Ends the running game, as the process would.
  void EndRun() {
    engine.reset();
    OnlinePlatform::Install(nullptr);
    platform.reset();
    http.reset();
    ServiceLocator::Clear();
    EventBroker::ResetAllForTests();
    engine::Storage::Reset();
  }

  engine::SaveFile& save() { return engine::Storage::Save(); }
  // The save file as it is on disk: its values by key, each with its type.
  nlohmann::json SavedValues() const {
    engine::BackgroundWriter::Get().Flush();
    std::ifstream in(engine::SaveFile::DefaultPath());
    nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    return file.is_object() && file.contains("values") ? file["values"] : nlohmann::json::object();
  }
  // The event tokens one analytics service received, in order.
  std::vector<std::string> Sent(const std::string& service, const std::string& field) const {
    std::vector<std::string> out;
    for (const engine::AnalyticsRecord& r : platform->analyticsRecorder->Of(service, "event"))
      out.push_back(r.data.value(field, std::string()));
    return out;
  }

  engine::ScopedStorage storage;
  engine::ScopedManualClock clock{engine::DateTime::Utc(2026, 3, 1, 12)};
  engine::ScopedLogCapture log;
  nlohmann::json settings;
  // Installed on the save file of every later run (nullptr: the real writer).
  std::shared_ptr<engine::FileWriter> saveWriter;
  std::shared_ptr<testsupport::ScriptedHttpClient> http;
  // When set, every later run talks to the client it makes (a real one, to a fake back end)
  // instead of the scripted one.
  std::function<std::shared_ptr<engine::IHttpClient>()> makeHttp;
  std::shared_ptr<OnlinePlatform> platform;
  TabRecorder tabs;
  std::optional<engine::Engine> engine;
};

}  // namespace startuptest
