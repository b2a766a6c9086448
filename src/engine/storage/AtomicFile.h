#pragma once
// A file that is always replaced whole, so that a crash or a full disk in the middle of a write
// never loses what was there before: the new contents go to a temporary file of the write's own,
// "<file>.tmp-XXXXXX" in the same folder, are flushed to the disk, and the temporary file is then
// renamed over the old one. Writers take a lock on "<file>.lock" for the whole write, so two
// writers (threads, or two game processes on one profile) never interleave: each write lands
// whole, one after the other, and each answers what happened to its own text.
//
// At load, temporary files left behind by an interrupted write are removed unread (the real file
// still holds the last complete write); while another writer holds the lock they are left alone.
// A file that was read but cannot be used is moved aside to "<file>.corrupt-<UTC time>" and
// reported at error level, never overwritten. A file that exists but cannot be read (a
// permission, a passing read error, a folder in its place) may well be good: it is reported and
// left alone, and every later write answers failure, as when a bad file cannot be moved aside.
//
// The actual writing goes through a FileWriter, so tests can make writes fail. A store whose
// changes come in frames hands them to the background writer (Queue, QueueValues: see
// BackgroundWriter.h), which calls that FileWriter on its own thread: a FileWriter is called from
// one thread at a time, but not always from the main one.

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct FileWriteResult {
  bool ok = false;
  std::string error;  // why it failed, for the log
};

class FileWriter {
 public:
  virtual ~FileWriter() = default;
  // Replaces `file` with `contents` as a whole, or leaves it as it was.
  virtual FileWriteResult Replace(const std::filesystem::path& file, std::string_view contents) = 0;
  // Asked on the main thread before a write is queued: true refuses it at once, as a file that may
  // not be written over is refused (a test writer stands for one that way).
  virtual bool RefusesAtOnce() const { return false; }
};

// Lock, temporary file, flush and fsync, rename over the old file, fsync of the folder. Creates the
// file's folder when missing (mode 0700); the file itself gets mode 0600.
class AtomicFileWriter : public FileWriter {
 public:
  FileWriteResult Replace(const std::filesystem::path& file, std::string_view contents) override;
};

// A writer for tests: writes like AtomicFileWriter until told to fail, then answers failure
// without touching the disk (as a full disk does: the write fails on the writer's thread), or
// until told to refuse, then refuses every queued write at once (as a file that may not be
// written over is refused).
class FaultyFileWriter : public FileWriter {
 public:
  FileWriteResult Replace(const std::filesystem::path& file, std::string_view contents) override;
  bool RefusesAtOnce() const override;

  void SetFailing(bool failing) { failing_ = failing; }
  bool failing() const { return failing_; }
  void SetRefusing(bool refusing) { refusing_ = refusing; }
  // Writes asked for, failed and refused ones included (the others are counted as they are
  // made, on the writer's thread: read after a Flush).
  int attempts() const { return attempts_; }

 private:
  AtomicFileWriter real_;
  // Set by a test's thread, read by the writer's.
  std::atomic<bool> failing_ = false;
  bool refusing_ = false;  // main thread only
  mutable std::atomic<int> attempts_ = 0;
};

class AtomicFile {
 public:
  enum class LoadStatus {
    Missing,    // no file yet: a fresh start
    Loaded,     // read and accepted
    MovedAside, // read but not usable; moved aside, a fresh start
    Blocked,    // could not be read, or not usable and not moved aside; left alone, writes refused
  };

  struct JsonLoad {
    LoadStatus status = LoadStatus::Missing;
    nlohmann::json document;  // the accepted document when Loaded
    std::filesystem::path movedTo;
  };

  // Tells whether a parsed document has the expected shape; on refusal sets `why`.
  using Validator = std::function<bool(const nlohmann::json& document, std::string& why)>;

  // `what` names the file in log lines ("save file", "preferences").
  AtomicFile(std::filesystem::path file, std::string what, std::shared_ptr<FileWriter> writer = nullptr);

  const std::filesystem::path& path() const { return file_; }
  // The temporaries' common name ("<file>.tmp"; each write adds its own suffix to it).
  static std::filesystem::path TemporaryPathFor(const std::filesystem::path& file);
  // The file writers lock while they write ("<file>.lock").
  static std::filesystem::path LockPathFor(const std::filesystem::path& file);

  // Removes a temporary file left by an interrupted write, then reads and parses the file. A file
  // that is not JSON or is refused by `valid` is moved aside; one that cannot be read is Blocked.
  JsonLoad LoadJson(const Validator& valid);

  // The envelope both key-value stores use:
  //   {"format": "<format>", "version": <version>, "values": {...}}
  // LoadValues answers the "values" object as `document`; a file of another format, or without
  // a "values" object, is moved aside like one that is not JSON.
  JsonLoad LoadValues(std::string_view format);
  // Writes `values` in the envelope. `values` is left as it was, also when the dump fails (a key
  // or a text that is not UTF-8).
  FileWriteResult WriteValues(std::string_view format, int version, nlohmann::json& values);
  // Sets the entry `key` of `values` to `entry` (removes it for none) and writes; when the write
  // fails the entry is put back as it was, so memory and disk keep agreeing.
  FileWriteResult WriteValue(std::string_view format, int version, nlohmann::json& values, const std::string& key,
                             std::optional<nlohmann::json> entry);

  // Replaces the file with `contents`. Refused while Blocked. The caller logs a failure, with
  // what it was saving.
  FileWriteResult Write(std::string_view contents);
  // Hands `contents` to the background writer. Refused at once while Blocked; otherwise ok, and
  // the write itself lands (or fails, is logged and tried again) later.
  FileWriteResult Queue(std::string contents);
  // Serialises `values` in the envelope (as WriteValues) and queues it. Refused at once, with
  // nothing queued, when the dump fails (a key or a text that is not UTF-8) or while Blocked.
  FileWriteResult QueueValues(std::string_view format, int version, nlohmann::json& values);
  // Waits until what was queued is on disk (see BackgroundWriter::Flush); `runActions` false
  // leaves the acknowledgements that are due for the next pump.
  bool Flush(bool runActions = true);

  // nullptr: the process's default writer (see SetDefaultWriter), else the real one.
  void SetWriter(std::shared_ptr<FileWriter> writer);
  bool blocked() const { return blocked_; }

  // Test seam: the writer of every file opened from now on without one of its own, in this
  // process (a writer that ends the process at a chosen write, for the crash tests). nullptr:
  // the real one.
  static void SetDefaultWriter(std::shared_ptr<FileWriter> writer);

 private:
  void RemoveStaleTemporary();
  // Not ok when a write would be refused at once: the file is Blocked, or its writer refuses.
  FileWriteResult RefusedAtOnce() const;
  // The envelope's text, or the reason it cannot be made; `values` is left as it was.
  FileWriteResult Dump(std::string_view format, int version, nlohmann::json& values, std::string& text);
  // Moves the file aside; false when it could not (the file is then left alone).
  bool MoveAside(const std::string& reason, std::filesystem::path& movedTo);

  std::filesystem::path file_;
  std::string what_;
  std::shared_ptr<FileWriter> writer_;
  bool blocked_ = false;
};

const char* ToString(AtomicFile::LoadStatus status);

}  // namespace engine
