/*
 * Keeps events in a bounded queue in memory and, when a file path is set, also appends each one to
 * that file as a line of JSON. The constructor moves an oversized file aside before anything is
 * appended. Record tries the file first and queues the event afterwards, so a failed write still
 * leaves the event in memory.
 */
#include "engine/device/AnalyticsRecorder.h"

#include "engine/time/Clock.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

// A memory limit of 0 is raised to 1, so the newest event can be read back.
AnalyticsRecorder::AnalyticsRecorder(fs::path eventsFile, size_t memoryLimit, uintmax_t fileLimit)
    : file_(std::move(eventsFile)), memoryLimit_(memoryLimit == 0 ? 1 : memoryLimit) {
  if (file_.empty()) return;
  std::error_code ec;
  uintmax_t size = fs::file_size(file_, ec);
  // A missing file sets ec, so a first run skips the move.
  if (!ec && size > fileLimit) {
    fs::path old = file_;
    old += ".old";
    fs::rename(file_, old, ec);
    if (ec) Log::Warning("analytics: could not move the full events file {} aside: {}", file_.string(), ec.message());
  }
}

fs::path AnalyticsRecorder::DefaultPath() { return Paths::StateFolder() / "analytics-events.jsonl"; }

void AnalyticsRecorder::Record(std::string_view service, std::string_view kind, nlohmann::json data) {
  AnalyticsRecord record{std::string(service), std::string(kind), std::move(data), Clock::Get().UtcNow()};
  if (!file_.empty()) {
    nlohmann::json line = {{"time", record.time.ToIso8601()},
                           {"service", record.service},
                           {"kind", record.kind},
                           {"data", record.data}};
    // A text that is not UTF-8 is written with replacement characters rather than lost.
    Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  }
  // Moved only now, because the JSON line above reads the record's fields.
  records_.push_back(std::move(record));
  while (records_.size() > memoryLimit_) records_.pop_front();
}

std::vector<AnalyticsRecord> AnalyticsRecorder::Of(std::string_view service, std::string_view kind) const {
  std::vector<AnalyticsRecord> out;
  for (const AnalyticsRecord& r : records_)
    if (r.service == service && (kind.empty() || r.kind == kind)) out.push_back(r);
  return out;
}

void AnalyticsRecorder::Append(const std::string& line) {
  auto fail = [&](const char* what) {
    // Only the first failure is logged, but later events still try the file again.
    if (!writeFailureLogged_) {
      Log::Warning("analytics: could not {} the events file {}: {}; events are kept in memory only", what,
                   file_.string(), std::strerror(errno));
      writeFailureLogged_ = true;
    }
  };
  if (file_.has_parent_path() && !Paths::EnsureFolder(file_.parent_path())) return fail("create the folder of");
  // O_NOFOLLOW makes the open fail if the file itself is a symbolic link.
  int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail("open");
  const char* data = line.data();
  size_t left = line.size();
  while (left > 0) {
    // write may take only part of the line, so the loop goes on from the first unwritten byte.
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write to");
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace engine
