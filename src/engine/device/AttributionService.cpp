/*
 * Turns events into recorder entries under one service name, after Accept has turned away those
 * with an empty token.
 */
#include "engine/device/AttributionService.h"

#include "engine/core/Log.h"

namespace engine {

// Without a recorder the service makes its own, which keeps events in memory only.
AttributionService::AttributionService(std::shared_ptr<AnalyticsRecorder> recorder)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<AnalyticsRecorder>()) {}

bool AttributionService::Accept(std::string_view eventToken) {
  if (!eventToken.empty()) return true;
  // Warns once per service object; later events without a token are dropped silently.
  if (!missingTokenLogged_) {
    Log::Warning("attribution: an event without a token was dropped; the event tokens are settings");
    missingTokenLogged_ = true;
  }
  return false;
}

bool AttributionService::TrackEvent(std::string_view eventToken) {
  if (!Accept(eventToken)) return false;
  recorder_->Record(kName, "event", {{"token", eventToken}});
  return true;
}

bool AttributionService::TrackRevenue(std::string_view eventToken, double revenue, std::string_view currency) {
  if (!Accept(eventToken)) return false;
  recorder_->Record(kName, "revenue", {{"token", eventToken}, {"revenue", revenue}, {"currency", currency}});
  return true;
}

}  // namespace engine
