/*
 * Turns typed game events into small JSON records and hands them to a shared AnalyticsRecorder.
 * The event methods each build one data object and pass it to Send, the single gate that checks
 * whether Initialize has run. Until then events are dropped and answered with false; they are not
 * queued for later. The ToString functions supply the words stored for status, flow and severity.
 */
#include "engine/device/GameAnalyticsService.h"

#include "engine/core/Log.h"

namespace engine {

// A new enumerator needs its own case here: a value without one ends as "?", and that text would
// go into the record's "status".
const char* ToString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  return "?";
}

const char* ToString(ResourceFlow flow) {
  switch (flow) {
    case ResourceFlow::Source: return "Source";
    case ResourceFlow::Sink: return "Sink";
  }
  return "?";
}

const char* ToString(ErrorSeverity severity) {
  switch (severity) {
    case ErrorSeverity::Debug: return "Debug";
    case ErrorSeverity::Info: return "Info";
    case ErrorSeverity::Warning: return "Warning";
    case ErrorSeverity::Error: return "Error";
    case ErrorSeverity::Critical: return "Critical";
  }
  return "?";
}

// A null recorder is replaced with a fresh one, so the methods use recorder_ without a null check.
GameAnalyticsService::GameAnalyticsService(std::shared_ptr<AnalyticsRecorder> recorder)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<AnalyticsRecorder>()) {}

void GameAnalyticsService::Initialize(std::string_view gameKey, std::string_view secretKey) {
  // The first call wins: a later one records nothing, even with other keys.
  if (initialized_) return;
  initialized_ = true;
  // With a game key but an empty secret this records false, yet initialized_ is already set, so
  // later events are still recorded.
  recorder_->Record(kName, "initialize", {{"configured", !gameKey.empty() && !secretKey.empty()}});
}

bool GameAnalyticsService::Send(std::string_view kind, nlohmann::json data) {
  if (!initialized_) {
    // The flag keeps early events from filling the log: three events before Initialize give one
    // log line and three false answers.
    if (!droppedLogged_) {
      Log::Info("game analytics: not initialised; events are dropped");
      droppedLogged_ = true;
    }
    return false;
  }
  recorder_->Record(kName, kind, std::move(data));
  return true;
}

bool GameAnalyticsService::SetCustomDimension01(std::string_view value) {
  return Send("customDimension01", {{"value", value}});
}

bool GameAnalyticsService::AddDesignEvent(std::string_view eventId, const nlohmann::json& fields) {
  return Send("design", {{"eventId", eventId}, {"fields", fields}});
}

bool GameAnalyticsService::AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                               std::string_view progression02, std::string_view progression03,
                                               const nlohmann::json& fields) {
  // Levels left at their empty defaults are recorded as empty strings, so the object has the same
  // keys each time.
  return Send("progression", {{"status", ToString(status)},
                              {"progression01", progression01},
                              {"progression02", progression02},
                              {"progression03", progression03},
                              {"fields", fields}});
}

bool GameAnalyticsService::AddResourceEvent(ResourceFlow flow, std::string_view currency, double amount,
                                            std::string_view itemType, std::string_view itemId,
                                            const nlohmann::json& fields) {
  return Send("resource", {{"flow", ToString(flow)},
                           {"currency", currency},
                           {"amount", amount},
                           {"itemType", itemType},
                           {"itemId", itemId},
                           {"fields", fields}});
}

bool GameAnalyticsService::AddBusinessEvent(std::string_view currency, int amount, std::string_view itemType,
                                            std::string_view itemId, std::string_view cartType,
                                            const nlohmann::json& fields) {
  return Send("business", {{"currency", currency},
                           {"amount", amount},
                           {"itemType", itemType},
                           {"itemId", itemId},
                           {"cartType", cartType},
                           {"fields", fields}});
}

bool GameAnalyticsService::AddErrorEvent(ErrorSeverity severity, std::string_view message, const nlohmann::json& fields) {
  return Send("error", {{"severity", ToString(severity)}, {"message", message}, {"fields", fields}});
}

}  // namespace engine
