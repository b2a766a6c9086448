/*
 * Routes error text to one installed sender, or to the log while none is set.
 */
#include "foundation/common/DebuggingFunctions.h"

#include "engine/core/Log.h"

namespace Ulvren {

namespace {
// Built on first use, so a sender can be installed even during static initialization.
DebuggingFunctions::AnalyticsSender& Sender() {
  static DebuggingFunctions::AnalyticsSender sender;
  return sender;
}
}  // namespace

void DebuggingFunctions::SetAnalyticsSender(AnalyticsSender sender) { Sender() = std::move(sender); }

void DebuggingFunctions::TempSendAnalyticsInfo(const std::string& ErrorInfo) {
  if (Sender()) Sender()(ErrorInfo);
  else engine::Log::Info("analytics info: " + ErrorInfo);
}

void DebuggingFunctions::SendAnalyticsInfo(const std::string& /*ErrorInfo*/) {}

}  // namespace Ulvren
