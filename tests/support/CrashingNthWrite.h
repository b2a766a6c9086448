#pragma once
// A file writer that ends the process at one chosen write, as a power cut or a kill would: with
// `_exit`, so nothing is flushed, closed or destroyed on the way out. For the crash tests, which
// run a flow in a child process with this writer and restart the game on the files it left.
//
//   auto writer = std::make_shared<testsupport::CrashingNthWrite>(journal);
//   engine::AtomicFile::SetDefaultWriter(writer);   // every file opened from now on
//   ... the game starts ...
//   writer->Arm(3, When::AfterRename);              // the flow's third write ends the process
//
// Before the rename: the new contents are in a temporary file beside the file (as an interrupted
// write leaves them), the file itself is untouched. After the rename: the write landed whole.
// The save file's and the credentials' writes come from the background writer's thread, the
// others from the main one: the counters are atomic, and a write that ends the process ends it
// from whichever thread made it.
//
// Held: the chosen write waits `hold` before it ends the process before the rename, while the
// game goes on in its frames, as when a slow disk is cut off mid-write: whatever the game tells
// others meanwhile (a consume at the store) it told before the write landed.
//
// Every write is noted in `journal` (one line "<file>\t<landed 1|0>", appended with one write(2)
// each, so the lines survive the exit): the parent reads what reached the disk from it.

#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <string_view>

namespace testsupport {

class CrashingNthWrite : public engine::FileWriter {
 public:
  enum class When { BeforeRename, AfterRename, HeldBeforeRename };
  // The exit status of a process this writer ended.
  static constexpr int kExitCode = 86;

  explicit CrashingNthWrite(std::filesystem::path journal) : journal_(std::move(journal)) {}

  // Counts and notes the writes from now on (the ones before pass through unnoted); the
  // `crashAt`-th of them (from 1) ends the process, `when` said; 0: none, they are only noted.
  void Arm(int crashAt, When when) {
    crashAt_ = crashAt;
    when_ = when;
    writes_ = 0;
    armed_ = true;
  }

  engine::FileWriteResult Replace(const std::filesystem::path& file, std::string_view contents) override {
    if (!armed_) return real_.Replace(file, contents);
    const bool crash = ++writes_ == crashAt_;
    if (crash && when_ == When::HeldBeforeRename) std::this_thread::sleep_for(kHold);
    if (crash && when_ != When::AfterRename) {
      // What an interrupted write leaves: its temporary, whole, and the old file.
      std::filesystem::path temporary = engine::AtomicFile::TemporaryPathFor(file);
      temporary += "-crash1";
      int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd >= 0) {
        [[maybe_unused]] ssize_t n = ::write(fd, contents.data(), contents.size());
        ::close(fd);
      }
      Note(file, false);
      ::_exit(kExitCode);
    }
    engine::FileWriteResult result = real_.Replace(file, contents);
    Note(file, result.ok);
    if (crash) ::_exit(kExitCode);
    return result;
  }

  int writes() const { return writes_; }
  static constexpr std::chrono::milliseconds kHold{400};

 private:
  void Note(const std::filesystem::path& file, bool landed) {
    if (journal_.empty()) return;
    const std::string line = file.string() + "\t" + (landed ? "1" : "0") + "\n";
    int fd = ::open(journal_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
    ::close(fd);
  }

  engine::AtomicFileWriter real_;
  std::filesystem::path journal_;
  std::atomic<bool> armed_ = false;
  std::atomic<int> crashAt_ = 0;
  std::atomic<When> when_ = When::AfterRename;
  std::atomic<int> writes_ = 0;
};

}  // namespace testsupport
