/*
 * Loads and replaces whole files, with JSON handling on top. A load waits for queued snapshots of
 * its file, clears leftovers, reads and checks the text, and either hands the document out, moves
 * the file aside or marks it blocked. That blocked mark is the state shared with saving: every
 * write and queue call tests it first. Direct writes go straight to the file's writer and answer
 * the result, while queued ones hand the same writer to the background thread and answer only that
 * they were accepted.
 */
#include "engine/storage/AtomicFile.h"

#include "engine/core/JsonText.h"
#include "engine/time/Clock.h"
#include "engine/core/Log.h"
#include "engine/storage/BackgroundWriter.h"
#include "engine/storage/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Reads errno when called, so it has to run before any other system call can change it.
std::string ErrnoText(const char* action, const fs::path& p) {
  return fmt::format("{} {}: {}", action, p.string(), std::strerror(errno));
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Not copyable, since two owners would close the same descriptor twice.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and tells whether the close succeeded (a late write error shows up here).
  bool Close() {
    int fd = fd_;
    // Cleared before the close, so the destructor won't close the number again, even when this
    // close fails. By then another thread may have been given the same number.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

enum class ReadOutcome { Missing, Ok, Failed };

// Sets `error` only for Failed. Missing means just that the path does not exist; any other open
// error is Failed, so a file that is there but unreadable is not taken for a fresh start. After
// Failed, `contents` may hold part of the file.
ReadOutcome ReadWholeFile(const fs::path& file, std::string& contents, std::string& error) {
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT) return ReadOutcome::Missing;
    error = fmt::format("could not be opened: {}", std::strerror(errno));
    return ReadOutcome::Failed;
  }
  struct stat info{};
  // Opening a folder for reading succeeds, so it has to be recognised here to get a clear message.
  if (::fstat(fd.get(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "is a folder, not a file";
    return ReadOutcome::Failed;
  }
  contents.clear();
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data came; nothing is lost by asking again.
      if (errno == EINTR) continue;
      error = fmt::format("could not be read: {}", std::strerror(errno));
      return ReadOutcome::Failed;
    }
    contents.append(buffer, static_cast<size_t>(n));
  }
  return ReadOutcome::Ok;
}

// "20260101T120000Z": a UTC time that is safe in a file name everywhere.
std::string FileNameStamp(const DateTime& utc) {
  CivilTime c = utc.ToUtc().civil();
  return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

}  // namespace

FileWriteResult AtomicFileWriter::Replace(const fs::path& file, std::string_view contents) {
  // A bare file name has an empty parent path, which could not be opened for the folder flush
  // below.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (!Paths::EnsureFolder(folder)) return {false, fmt::format("could not create folder {}", folder.string())};

  // One writer of this file at a time, in this process or another one on the same profile.
  const fs::path lockPath = AtomicFile::LockPathFor(file);
  // The lock file is left in place after the write. Removing it would let one writer hold the lock
  // on the deleted file while another locks a new one of the same name. Closing the descriptor on
  // return releases the lock, and as it is declared before the temporary's descriptor it is let go
  // last.
  Descriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock.valid()) return {false, ErrnoText("could not open the lock", lockPath)};
  // flock belongs to this particular open of the file, so it also holds off another thread of the
  // same process that opened the lock itself.
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return {false, ErrnoText("could not lock", lockPath)};
  }

  // A temporary of this write's own, made exclusively, so no other writer can write into it.
  std::string name = AtomicFile::TemporaryPathFor(file).string() + "-XXXXXX";
  // mkostemp replaces the six X in `name` with the characters it chose, so the real path is known
  // only after this call. The temporary sits beside the target because rename cannot cross file
  // systems.
  Descriptor fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd.valid()) return {false, ErrnoText("could not create", fs::path(name))};
  const fs::path temporary = name;
  // Every failure from here to the rename goes through this, so no temporary is left behind. The
  // message is built before the call, while errno still belongs to the step that failed.
  auto fail = [&](std::string error) {
    ::unlink(temporary.c_str());
    return FileWriteResult{false, std::move(error)};
  };
  ::fchmod(fd.get(), 0600);
  const char* data = contents.data();
  size_t left = contents.size();
  // A write may take fewer bytes than asked: of 10000, if 4096 are taken, the pointer moves on by
  // 4096 and 5904 remain for the next round.
  while (left > 0) {
    ssize_t n = ::write(fd.get(), data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ErrnoText("could not write", temporary));
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // pointing at incomplete contents.
  if (::fsync(fd.get()) != 0) return fail(ErrnoText("could not flush", temporary));
  if (!fd.Close()) return fail(ErrnoText("could not close", temporary));
  if (::rename(temporary.c_str(), file.c_str()) != 0) return fail(ErrnoText("could not rename over", file));

  // The rename itself is only lasting once the folder is flushed. The new contents are in place
  // already, so a failure here is no reason to answer failure.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  return {true, {}};
}

// Counts only when it refuses, because a refused write never reaches Replace. An accepted one is
// counted there instead, so no write is counted twice.
bool FaultyFileWriter::RefusesAtOnce() const {
  if (!refusing_) return false;
  ++attempts_;
  return true;
}

FileWriteResult FaultyFileWriter::Replace(const fs::path& file, std::string_view contents) {
  ++attempts_;
  if (failing_) return {false, "write failure injected for a test"};
  return real_.Replace(file, contents);
}

const char* ToString(AtomicFile::LoadStatus status) {
  switch (status) {
    case AtomicFile::LoadStatus::Missing: return "missing";
    case AtomicFile::LoadStatus::Loaded: return "loaded";
    case AtomicFile::LoadStatus::MovedAside: return "moved aside";
    case AtomicFile::LoadStatus::Blocked: return "blocked";
  }
  return "?";
}

AtomicFile::AtomicFile(fs::path file, std::string what, std::shared_ptr<FileWriter> writer)
    : file_(std::move(file)), what_(std::move(what)) {
  SetWriter(std::move(writer));
}

fs::path AtomicFile::TemporaryPathFor(const fs::path& file) {
  fs::path temporary = file;
  temporary += ".tmp";
  return temporary;
}

fs::path AtomicFile::LockPathFor(const fs::path& file) {
  fs::path lock = file;
  lock += ".lock";
  return lock;
}

namespace {
// Holds nullptr until a default is set. Being a local static, it is ready even when a file object
// is built during static initialisation elsewhere.
std::shared_ptr<FileWriter>& DefaultWriter() {
  static std::shared_ptr<FileWriter> writer;
  return writer;
}
}  // namespace

// Files that already have their writer keep it; the default is looked up only when a writer is
// set.
void AtomicFile::SetDefaultWriter(std::shared_ptr<FileWriter> writer) { DefaultWriter() = std::move(writer); }

// Falls back in order: the given writer, the process default, then a new AtomicFileWriter.
// `writer_` is therefore never null, and the calls through it need no check.
void AtomicFile::SetWriter(std::shared_ptr<FileWriter> writer) {
  if (!writer) writer = DefaultWriter();
  writer_ = writer ? std::move(writer) : std::make_shared<AtomicFileWriter>();
}

// Called by LoadJson before it reads. The lock is only tried, never waited for, so a load is not
// held up by another process that is writing.
void AtomicFile::RemoveStaleTemporary() {
  // A writer holds the lock for as long as its temporary exists: while someone holds it, the
  // temporaries may be live and are left alone.
  const fs::path lockPath = LockPathFor(file_);
  // Opened without O_CREAT, so loading does not create a lock file. Writers make the lock before
  // their temporary, so a folder without one has no write under way.
  Descriptor lock(::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (lock.valid() && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return;

  const fs::path prefix = TemporaryPathFor(file_);
  const std::string stem = prefix.filename().string();
  const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  std::error_code ec;
  // Collected first and removed afterwards, since it is unspecified whether a directory iterator
  // notices changes made while it runs.
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Matches the plain name or the name plus "-" and the six characters from mkostemp, 7 in all.
    // For "a.json.tmp" (10 characters) that is "a.json.tmp-Ab12Cd" (17); other files in the folder
    // are left out.
    if (name == stem || (name.size() == stem.size() + 7 && name.compare(0, stem.size() + 1, stem + "-") == 0))
      stale.push_back(it->path());
  }
  for (const fs::path& temporary : stale) {
    if (fs::remove(temporary, ec)) {
      Log::Warning("{}: removed {} left by an interrupted write", what_, temporary.string());
    } else {
      Log::Warning("{}: could not remove {} left by an interrupted write: {}", what_, temporary.string(),
                   ec.message());
    }
  }
}

// The rename happens without the file's lock. It sets `movedTo` only on success; on failure the
// caller blocks the file.
bool AtomicFile::MoveAside(const std::string& reason, fs::path& movedTo) {
  const std::string base = file_.string() + ".corrupt-" + FileNameStamp(Clock::Get().UtcNow());
  std::error_code ec;
  // Two bad files within one second would get the same stamp, so later tries add a number: the
  // plain name, then "-2", up to "-100". Only a taken name leads to another try; a failed rename
  // ends the search.
  for (int attempt = 1; attempt <= 100; ++attempt) {
    fs::path target = attempt == 1 ? fs::path(base) : fs::path(fmt::format("{}-{}", base, attempt));
    // symlink_status looks at the link itself, so a dangling link also counts as taken. The check
    // matters because rename would replace an existing file silently.
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    if (::rename(file_.c_str(), target.c_str()) == 0) {
      movedTo = target;
      Log::Error("{}: {} {}; moved it aside to {} and started empty", what_, file_.string(), reason, target.string());
      return true;
    }
    Log::Error("{}: {} {} and could not be moved aside ({}); leaving it alone, changes will not be saved", what_,
               file_.string(), reason, std::strerror(errno));
    return false;
  }
  Log::Error("{}: {} {} and could not be moved aside (too many earlier copies); leaving it alone, changes will "
             "not be saved",
             what_, file_.string(), reason);
  return false;
}

AtomicFile::JsonLoad AtomicFile::LoadJson(const Validator& valid) {
  JsonLoad result;
  // Read what the last change made: a snapshot still queued for this file goes first.
  if (BackgroundWriter::Get().Pending(file_)) BackgroundWriter::Get().WaitForDisk();
  // Each load decides afresh, so a file blocked earlier can be written again once a later load
  // succeeds, finds it missing or moves it aside.
  blocked_ = false;
  RemoveStaleTemporary();

  std::string contents;
  std::string reason;
  switch (ReadWholeFile(file_, contents, reason)) {
    case ReadOutcome::Missing:
      result.status = LoadStatus::Missing;
      return result;
    case ReadOutcome::Failed:
      // What is on disk may be perfectly good (a permission, a passing fault): it is neither moved
      // aside nor written over.
      Log::Error("{}: {} {}; leaving it alone, changes will not be saved", what_, file_.string(), reason);
      result.status = LoadStatus::Blocked;
      blocked_ = true;
      return result;
    case ReadOutcome::Ok: {
      JsonText::Result read = JsonText::Parse(contents);
      nlohmann::json& document = read.value;
      if (!read.ok) {
        reason = contents.empty() ? "is empty" : "is not valid JSON (" + JsonText::Describe(read) + ")";
      } else if (std::string why; valid && !valid(document, why)) {
        reason = "is not usable: " + why;
      } else {
        result.status = LoadStatus::Loaded;
        result.document = std::move(document);
        return result;
      }
      break;
    }
  }

  // Reached only for a file that was read but cannot be used.
  if (MoveAside(reason, result.movedTo)) {
    result.status = LoadStatus::MovedAside;
  } else {
    result.status = LoadStatus::Blocked;
    blocked_ = true;
  }
  return result;
}

// The check runs inside LoadJson, so a refused envelope is moved aside like broken JSON. The
// captured `format` view needs to live only for this call.
AtomicFile::JsonLoad AtomicFile::LoadValues(std::string_view format) {
  JsonLoad load = LoadJson([format](const nlohmann::json& document, std::string& why) {
    if (!document.is_object()) {
      why = "not a JSON object";
      return false;
    }
    auto found = document.find("format");
    // A file with no "format" key passes this test; only a different value is refused.
    if (found != document.end() && *found != format) {
      why = fmt::format("not a {} file", format);
      return false;
    }
    auto values = document.find("values");
    if (values == document.end() || !values->is_object()) {
      why = "no \"values\" object";
      return false;
    }
    return true;
  });
  // Whatever the status, callers get an object and can add keys to it without checking for null.
  load.document = load.status == LoadStatus::Loaded ? std::move(load.document["values"]) : nlohmann::json::object();
  return load;
}

FileWriteResult AtomicFile::Dump(std::string_view format, int version, nlohmann::json& values, std::string& text) {
  // The values move into the document for the dump and back out, whatever happens.
  nlohmann::json document = {{"format", format}, {"version", version}};
  // Moving avoids copying the whole store for each save. Until it is moved back `values` is empty,
  // so nothing may return early in between.
  document["values"] = std::move(values);
  std::string error;
  try {
    text = document.dump(1);
  } catch (const nlohmann::json::exception&) {
    error = "a key or a text is not UTF-8";
  }
  values = std::move(document["values"]);
  if (!error.empty()) return {false, std::move(error)};
  return {true, {}};
}

FileWriteResult AtomicFile::WriteValues(std::string_view format, int version, nlohmann::json& values) {
  std::string text;
  FileWriteResult dumped = Dump(format, version, values, text);
  if (!dumped.ok) return dumped;
  return Write(text);
}

FileWriteResult AtomicFile::QueueValues(std::string_view format, int version, nlohmann::json& values) {
  // Asked before the dump, so a refused write costs no serialising.
  if (FileWriteResult refused = RefusedAtOnce(); !refused.ok) return refused;
  std::string text;
  FileWriteResult dumped = Dump(format, version, values, text);
  if (!dumped.ok) return dumped;
  // The snapshot is plain text, so `values` may change as soon as this returns. The shared writer
  // travels with it and stays alive even if SetWriter puts another in its place.
  BackgroundWriter::Get().Submit(file_, writer_, std::move(text), what_);
  return {true, {}};
}

FileWriteResult AtomicFile::WriteValue(std::string_view format, int version, nlohmann::json& values,
                                       const std::string& key, std::optional<nlohmann::json> entry) {
  // Keeps "had no entry" apart from "had an entry holding null": undoing the first erases the key,
  // undoing the second puts null back.
  std::optional<nlohmann::json> previous;
  if (auto it = values.find(key); it != values.end()) previous = *it;
  if (entry) {
    values[key] = std::move(*entry);
  } else {
    values.erase(key);
  }
  FileWriteResult written = WriteValues(format, version, values);
  // Covers a refused or failed write and a failed dump alike, as WriteValues hands `values` back
  // intact. If "score" was 5 and saving 7 fails, it is 5 again.
  if (!written.ok) {
    if (previous) {
      values[key] = std::move(*previous);
    } else {
      values.erase(key);
    }
  }
  return written;
}

FileWriteResult AtomicFile::Write(std::string_view contents) {
  if (blocked_) {
    return {false, fmt::format("{} could not be read nor moved aside; not overwriting it", file_.string())};
  }
  return writer_->Replace(file_, contents);
}

// Queued text goes to the background writer without passing through Write, so the blocked test has
// to be made here as well.
FileWriteResult AtomicFile::RefusedAtOnce() const {
  if (blocked_) {
    return {false, fmt::format("{} could not be read nor moved aside; not overwriting it", file_.string())};
  }
  if (writer_->RefusesAtOnce()) return {false, "the file refuses writes"};
  return {true, {}};
}

FileWriteResult AtomicFile::Queue(std::string contents) {
  if (FileWriteResult refused = RefusedAtOnce(); !refused.ok) return refused;
  BackgroundWriter::Get().Submit(file_, writer_, std::move(contents), what_);
  return {true, {}};
}

// Both ways wait for the disk and answer whether the queued writes landed. The background writer
// is shared by the process, so this waits for other files' snapshots too, and a failed write for
// one of them can make the answer false.
bool AtomicFile::Flush(bool runActions) {
  return runActions ? BackgroundWriter::Get().Flush() : BackgroundWriter::Get().WaitForDisk();
}

}  // namespace engine
