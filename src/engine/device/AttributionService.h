#pragma once
// The first attribution service: events by event token, some with revenue in a currency.
// Events are recorded by the AnalyticsRecorder (service "attribution"):
//   kind "event"    data {"token"}
//   kind "revenue"  data {"token", "revenue", "currency"}
// An event without a token (one whose token is not configured) is dropped: the service would
// refuse it.

#include "engine/device/AnalyticsRecorder.h"

#include <memory>
#include <string_view>

namespace engine {

class AttributionService {
 public:
  static constexpr const char* kName = "attribution";

  explicit AttributionService(std::shared_ptr<AnalyticsRecorder> recorder);

  // True when the event was sent.
  bool TrackEvent(std::string_view eventToken);
  bool TrackRevenue(std::string_view eventToken, double revenue, std::string_view currency);

 private:
  bool Accept(std::string_view eventToken);

  std::shared_ptr<AnalyticsRecorder> recorder_;
  bool missingTokenLogged_ = false;
};

}  // namespace engine
