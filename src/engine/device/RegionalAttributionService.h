#pragma once
// The second (regional) attribution service: a few events by slug, and revenue with the service's
// numeric currency code. Recorded by the AnalyticsRecorder (service "regional"):
//   kind "event"    data {"slug"}
//   kind "revenue"  data {"slug", "amount", "currencyCode"}
// An event without a slug (one not configured) is dropped.

#include "engine/device/AnalyticsRecorder.h"

#include <memory>
#include <string_view>

namespace engine {

class RegionalAttributionService {
 public:
  static constexpr const char* kName = "regional";

  explicit RegionalAttributionService(std::shared_ptr<AnalyticsRecorder> recorder);

  bool TrackEvent(std::string_view slug);
  bool TrackRevenue(std::string_view slug, double amount, int currencyCode);

 private:
  bool Accept(std::string_view slug);

  std::shared_ptr<AnalyticsRecorder> recorder_;
  bool missingSlugLogged_ = false;
};

}  // namespace engine
