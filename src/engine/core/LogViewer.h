#pragma once
// The in-game log viewer's record: the latest lines of the log and whether the viewer is showing.
// A window that can show it installs one (Install adds it as a log sink) and draws its lines; the
// developer panel stays out of its way while it shows.

#include "engine/core/Log.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class LogViewer : public LogSink {
 public:
  static constexpr size_t kLines = 400;

  // Makes `viewer` the run's viewer and a sink of the log (nullptr: none).
  static void Install(std::shared_ptr<LogViewer> viewer);
  static LogViewer* Current();
  // True while an installed viewer is showing.
  static bool Showing() { return Current() != nullptr && Current()->visible; }

  // Lines may come from any thread; the viewer reads a copy.
  void Write(const LogLine& line) override;
  std::vector<LogLine> Lines() const;

  bool visible = false;

 private:
  mutable std::mutex mutex_;
  std::deque<LogLine> lines_;
};

}  // namespace engine
