/*
 * Holds the one installed viewer and its bounded record of log lines, with a mutex guarding both
 * writing and copying.
 */
#include "engine/core/LogViewer.h"

namespace engine {
namespace {
std::shared_ptr<LogViewer>& Installed() {
  static std::shared_ptr<LogViewer> viewer;
  return viewer;
}
}  // namespace

void LogViewer::Install(std::shared_ptr<LogViewer> viewer) {
  // Leaves the log before being replaced, so the old viewer gets no further lines from later
  // writes.
  if (Installed()) Log::RemoveSink(Installed());
  Installed() = std::move(viewer);
  if (Installed()) Log::AddSink(Installed());
}

LogViewer* LogViewer::Current() { return Installed().get(); }

void LogViewer::Write(const LogLine& line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
  while (lines_.size() > kLines) lines_.pop_front();
}

}  // namespace engine

namespace engine {
std::vector<LogLine> LogViewer::Lines() const {
  std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}
}  // namespace engine
