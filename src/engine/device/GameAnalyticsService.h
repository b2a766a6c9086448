#pragma once
// The game-analytics service: design, progression, resource and business events, each with the
// game's custom fields. Nothing is sent before Initialize (the developer tool keeps the service
// uninitialised); such events are dropped. Recorded by the AnalyticsRecorder (service
// "gameAnalytics"):
//   "initialize"         {"configured"}  (never the keys themselves)
//   "customDimension01"  {"value"}
//   "design"             {"eventId", "fields"}
//   "progression"        {"status", "progression01", "progression02", "progression03", "fields"}
//   "resource"           {"flow", "currency", "amount", "itemType", "itemId", "fields"}
//   "business"           {"currency", "amount", "itemType", "itemId", "cartType", "fields"}
//   "error"              {"severity", "message", "fields"}

#include "engine/device/AnalyticsRecorder.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string_view>

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };
const char* ToString(ProgressionStatus status);

enum class ResourceFlow { Source, Sink };
const char* ToString(ResourceFlow flow);

enum class ErrorSeverity { Debug, Info, Warning, Error, Critical };
const char* ToString(ErrorSeverity severity);

class GameAnalyticsService {
 public:
  static constexpr const char* kName = "gameAnalytics";

  explicit GameAnalyticsService(std::shared_ptr<AnalyticsRecorder> recorder);

  // The keys are secrets: only whether they are set is recorded.
  void Initialize(std::string_view gameKey, std::string_view secretKey);
  bool initialized() const { return initialized_; }

  // Each answers whether the event was sent.
  bool SetCustomDimension01(std::string_view value);
  bool AddDesignEvent(std::string_view eventId, const nlohmann::json& fields = nlohmann::json::object());
  bool AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                           std::string_view progression02 = {}, std::string_view progression03 = {},
                           const nlohmann::json& fields = nlohmann::json::object());
  bool AddResourceEvent(ResourceFlow flow, std::string_view currency, double amount, std::string_view itemType,
                        std::string_view itemId, const nlohmann::json& fields = nlohmann::json::object());
  bool AddBusinessEvent(std::string_view currency, int amount, std::string_view itemType, std::string_view itemId,
                        std::string_view cartType, const nlohmann::json& fields = nlohmann::json::object());
  bool AddErrorEvent(ErrorSeverity severity, std::string_view message,
                     const nlohmann::json& fields = nlohmann::json::object());

 private:
  bool Send(std::string_view kind, nlohmann::json data);

  std::shared_ptr<AnalyticsRecorder> recorder_;
  bool initialized_ = false;
  bool droppedLogged_ = false;
};

}  // namespace engine
