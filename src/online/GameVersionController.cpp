/*
 * Compares the build numbers raised on the event bus with this build, from Awake until OnDestroy.
 * One check may open the update panel, the other may disable its close button; they are
 * independent, and the second does not open the panel itself. The time of the last prompt lives in
 * the save and limits only the case of a newest build exactly one ahead.
 */
#include "online/GameVersionController.h"

#include "online/AnalyticsEventManager.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/events/EventBroker.h"

#include "engine/time/Clock.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <fmt/format.h>

void GameVersionController::Awake() { EventBroker::OnVersionCheck.Subscribe(this, &GameVersionController::VersionCheck); }

void GameVersionController::OnDestroy() {
  EventBroker::OnVersionCheck.Unsubscribe(this, &GameVersionController::VersionCheck);
}

int GameVersionController::Build() {
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  // Without the analytics manager the build counts as 0, so a Supported of 1 already disables the
  // close button.
  return analytics ? analytics->bundleVersionCode : 0;
}

void GameVersionController::VersionCheck(int lastVersion, int Supported) {
  GetLastVersion(lastVersion);
  GetSupportedVersion(Supported);
}

void GameVersionController::GetLastVersion(int lastVersion) {
  const int build = Build();
  if (lastVersion == build + 1) {
    engine::DateTime now = engine::Clock::Get().LocalNow();
    std::optional<engine::DateTime> last = GetLastNotificationTime();
    // With build 41 and lastVersion 42, a panel shown 23 hours ago stays shut and one shown 24
    // hours ago opens again; with no stored time it opens at once.
    if (!last || now.SecondsSince(*last) >= 24.0 * 3600.0) {
      ShowPanel();
      SaveLastNotificationTime();
      Ulvren::DebuggingFunctions::SendAnalyticsInfo(fmt::format("Player is using old version of the game ({})", build));
    }
  } else if (lastVersion > build + 1) {
    ShowPanel();
    Ulvren::DebuggingFunctions::SendAnalyticsInfo(fmt::format("Player is using old version of the game ({})", build));
  }
}

void GameVersionController::GetSupportedVersion(int Supported) {
  const int build = Build();
  if (build >= Supported) return;
  if (engine::Button* close = updatePanelCloseButton.Get()) close->SetEnabled(false);
  Ulvren::DebuggingFunctions::SendAnalyticsInfo(
      fmt::format("Player is using Unsupported version of the game ({})", build));
}

std::optional<engine::DateTime> GameVersionController::GetLastNotificationTime() const {
  engine::SaveRead<engine::DateTime> stored = engine::Storage::Save().GetDate(timeKey);
  if (!stored.ok()) return std::nullopt;
  return stored.value;
}

void GameVersionController::SaveLastNotificationTime() {
  if (!engine::Storage::Save().SetDate(timeKey, engine::Clock::Get().LocalNow()))
    engine::Log::Error("data save/load error");
}

void GameVersionController::ShowPanel() {
  if (engine::Object* panel = updatePanel.Get()) panel->SetActive(true);
  engine::Log::Info("version check: a newer build is in the store");
}
