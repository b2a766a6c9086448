#pragma once
// Where the analytics services of this build send their events: nowhere off the machine. Each
// event is kept in memory (tests read it back) and, with an events file, appended to it as one
// JSON line, so a person can see what the game would report:
//   {"time":"2026-01-01T12:00:00Z","service":"attribution","kind":"event","data":{"token":"abc123"}}
// The file is the user's alone (mode 0600) and lives in the state folder; at start a file past
// its size limit is moved to "<file>.old" and a new one begun.
//
// The three services (AttributionService, RegionalAttributionService, GameAnalyticsService) are
// thin adapters over one recorder. The game writes the file (DefaultPath()) when the setting
// "analytics.eventsFile" is true. Main thread only.

#include "engine/time/DateTime.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnalyticsRecord {
  std::string service;
  std::string kind;
  nlohmann::json data;
  DateTime time;
};

class AnalyticsRecorder {
 public:
  static constexpr size_t kDefaultMemoryLimit = 10000;
  static constexpr uintmax_t kDefaultFileLimit = 4 * 1024 * 1024;

  // `eventsFile` empty: memory only. Memory keeps the latest `memoryLimit` events.
  explicit AnalyticsRecorder(std::filesystem::path eventsFile = {}, size_t memoryLimit = kDefaultMemoryLimit,
                             uintmax_t fileLimit = kDefaultFileLimit);

  // "analytics-events.jsonl" in the state folder.
  static std::filesystem::path DefaultPath();

  void Record(std::string_view service, std::string_view kind, nlohmann::json data);

  const std::deque<AnalyticsRecord>& records() const { return records_; }
  // The events of one service, of one kind when `kind` is given, oldest first.
  std::vector<AnalyticsRecord> Of(std::string_view service, std::string_view kind = {}) const;
  void Clear() { records_.clear(); }

  const std::filesystem::path& eventsFile() const { return file_; }

 private:
  void Append(const std::string& line);

  std::filesystem::path file_;
  size_t memoryLimit_;
  std::deque<AnalyticsRecord> records_;
  bool writeFailureLogged_ = false;
};

}  // namespace engine
