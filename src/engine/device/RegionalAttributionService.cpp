/*
 * Records attribution events and revenue through a shared AnalyticsRecorder once Accept has let
 * their slug pass.
 */
#include "engine/device/RegionalAttributionService.h"

#include "engine/core/Log.h"

namespace engine {

RegionalAttributionService::RegionalAttributionService(std::shared_ptr<AnalyticsRecorder> recorder)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<AnalyticsRecorder>()) {}

// Both Track methods ask here first. An empty slug is refused with a single warning for the life
// of the object, so an event left unset does not fill the log.
bool RegionalAttributionService::Accept(std::string_view slug) {
  if (!slug.empty()) return true;
  if (!missingSlugLogged_) {
    Log::Warning("regional attribution: an event without a slug was dropped; the event slugs are settings");
    missingSlugLogged_ = true;
  }
  return false;
}

bool RegionalAttributionService::TrackEvent(std::string_view slug) {
  if (!Accept(slug)) return false;
  recorder_->Record(kName, "event", {{"slug", slug}});
  return true;
}

bool RegionalAttributionService::TrackRevenue(std::string_view slug, double amount, int currencyCode) {
  if (!Accept(slug)) return false;
  recorder_->Record(kName, "revenue", {{"slug", slug}, {"amount", amount}, {"currencyCode", currencyCode}});
  return true;
}

}  // namespace engine
