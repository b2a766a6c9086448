#pragma once
// Report hooks for failure paths.

#include <functional>
#include <string>

namespace Ulvren {

class DebuggingFunctions {
 public:
  // Where TempSendAnalyticsInfo delivers: the game-analytics service installs itself here and
  // sends the text as an error event of severity Info. Without one, the text is written to the
  // log at info level.
  using AnalyticsSender = std::function<void(const std::string& errorInfo)>;
  static void SetAnalyticsSender(AnalyticsSender sender);

  // Sends `ErrorInfo` to game analytics.
  static void TempSendAnalyticsInfo(const std::string& ErrorInfo);
  // A hook that reports nowhere: failure paths call it and nothing happens.
  static void SendAnalyticsInfo(const std::string& ErrorInfo);
};

}  // namespace Ulvren
