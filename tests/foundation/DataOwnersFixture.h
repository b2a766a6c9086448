#pragma once
// Shared set-up for tests of the save-file layer and the data owners: a save file in a temporary
// folder, a manual clock that the engine advances by every stepped frame, an empty bus, a
// service registry with recording stand-ins for the services the owners call, and a run-long
// "Managers" object holding the DataManager and the scene-flow manager.

#include "foundation/data_managers/DataManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "menu/StatManager.h"
#include "online/AnalyticsEventManager.h"
#include "online/NotificationManager.h"

#include "engine/storage/AtomicFile.h"
#include "engine/time/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class RecordingStats : public StatManager {
 public:
  void StartStreak(WinStreakStats statType) override { restarts.push_back(statType); }
  std::vector<WinStreakStats> restarts;
};

class RecordingNotifications : public NotificationManager {
 public:
  void CheckEnergyNotification() override { ++energyChecks; }
  int energyChecks = 0;
};

struct ResourceEvent {
  bool source = false;
  AnalyticsEventManager::ResourceType type{};
  float amount = 0;
  std::string reason;
  bool operator==(const ResourceEvent&) const = default;
};

class RecordingAnalytics : public AnalyticsEventManager {
 public:
  void SendResourceEvent(bool Source, ResourceType resourceType, float Amount, const std::string& ItemType) override {
    events.push_back({Source, resourceType, Amount, ItemType});
  }
  std::vector<ResourceEvent> events;
};

class DataOwnersTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    EventBroker::ResetAllForTests();
    ServiceLocator::Clear();
    ServiceLocator::Init();
    ServiceLocator::Register(stats);
    ServiceLocator::Register(notifications);
    managers = &eng.CreateObject("Managers");
    dataManager = &managers->AddComponent<DataManager>();
    scene = &managers->AddComponent<GameSceneManager>();
    scene->gameData.coinModifier = 1;
    analytics = &managers->AddComponent<RecordingAnalytics>();
  }

  void TearDown() override {
    ServiceLocator::Clear();
    EventBroker::ResetAllForTests();
  }

  template <class T>
  T& AddManager() {
    return managers->AddComponent<T>();
  }
  // Runs one frame, so that new components start.
  void Frame() { eng.Step(kFrame); }

  engine::SaveFile& save() { return engine::Storage::Save(); }
  // Makes the save file refuse every later change at once (true), as a file that may not be
  // written over does, or take them again (false).
  void FailWrites(bool failing) {
    if (!writer) {
      writer = std::make_shared<engine::FaultyFileWriter>();
      save().SetWriter(writer);
    }
    writer->SetRefusing(failing);
  }
  // What a new run would read from disk.
  void Reopen() {
    storage.Reopen();
    writer.reset();
  }

  engine::ScopedStorage storage;
  engine::ScopedManualClock clock{engine::DateTime::Utc(2026, 3, 1, 12)};
  engine::ScopedLogCapture log;
  std::shared_ptr<engine::FaultyFileWriter> writer;
  std::shared_ptr<RecordingStats> stats = std::make_shared<RecordingStats>();
  std::shared_ptr<RecordingNotifications> notifications = std::make_shared<RecordingNotifications>();
  engine::Engine eng;
  engine::Object* managers = nullptr;
  DataManager* dataManager = nullptr;
  GameSceneManager* scene = nullptr;
  RecordingAnalytics* analytics = nullptr;
};

// Counts a notice.
struct DisplayCounter {
  int count = 0;
  void Heard() { ++count; }
};

// Answers ReturnOpenLevel with a number the test sets.
struct OpenLevelAnswer {
  int openLevel = 0;
  int Answer() { return openLevel; }
};

namespace Ulvren {
inline void PrintTo(const CurrencyRespone& r, std::ostream* os) {
  *os << "{success " << r.success << ", balance " << r.balance << ", report "
      << (r.report ? "\"" + *r.report + "\"" : std::string("none")) << "}";
}
}  // namespace Ulvren
