#pragma once
// The one thread that writes the kept files, so that no frame waits for a disk. A frame changes
// its store in memory and, at the end of the change, hands the file's whole new contents (a
// snapshot, already serialised) to Submit; the thread writes each snapshot with the file's own
// FileWriter (lock, temporary, fsync, rename, fsync of the folder: see AtomicFile), so the disk
// holds, at any instant, one complete snapshot of each file.
//
// Order: snapshots are written one at a time in the order they were handed over, whatever their
// file. A snapshot that has not begun and is the last one queued is replaced by a newer one of the
// same file (a burst of changes in one frame is one write); one with another file's snapshot
// behind it is not, since that would put its changes after the other file's.
//
// Tickets: each Submit answers a ticket, rising. `durable()` is the highest ticket that is on disk
// with every one before it. WhenOnDisk(action) runs `action` on the main thread once every
// snapshot handed over until then is on disk: what tells an outside party that something was paid
// or kept (a consume at the store, a server's acknowledgement, a "saved" message) waits for it.
// The engine pumps the ready actions once a frame (Pump); Flush pumps too.
//
// A failed write (a full disk, a file that cannot be written) keeps its snapshot at the head of the
// queue: it is tried again after a back-off (kRetryFirst, doubling up to kRetryMost), with a newer
// snapshot of the file when one has replaced it meanwhile; everything behind it and every
// acknowledgement waits. Failures are logged on the main thread (Pump, Flush), naming the file and
// the writer's error, never the contents.
//
// Flush waits until every snapshot handed over before it is on disk, or until a write has failed
// again after the call (it does not wait out a back-off); the game calls it when it is paused or
// sent to the background and at quit. A store waits the same way (WaitForDisk, which leaves the
// acknowledgements to the next pump) before it reads its file again and when it closes.
//
// fork: a child gets the queue as it was (no write is under way at the fork) and a thread of its
// own once it hands over a snapshot; what the parent had queued is written by both, in the same
// order, one after the other (the files' locks keep them apart).

#include "engine/storage/AtomicFile.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class BackgroundWriter {
 public:
  using Ticket = uint64_t;
  static constexpr std::chrono::milliseconds kRetryFirst{200};
  static constexpr std::chrono::milliseconds kRetryMost{5000};

  // The process's writer; its thread starts with the first snapshot.
  static BackgroundWriter& Get();

  BackgroundWriter() = default;
  // Writes what is queued (each write tried once more), then ends the thread.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Hands `contents`, the whole new file, to the thread; `what` names the file in log lines.
  Ticket Submit(std::filesystem::path file, std::shared_ptr<FileWriter> writer, std::string contents,
                std::string what);

  // The last ticket handed out (0: none yet), and the highest one on disk with all before it.
  Ticket submitted() const;
  Ticket durable() const;
  // True while a snapshot of `file` waits or is being written.
  bool Pending(const std::filesystem::path& file) const;

  // Main thread. Runs `action` at once when everything handed over is on disk, else from the
  // Pump or Flush that finds it so, in the order given.
  void WhenOnDisk(std::function<void()> action);
  // Main thread, once a frame: logs the failures since the last call and runs the actions whose
  // snapshots are on disk.
  void Pump();
  // Main thread: see the top of this file. True when everything handed over before it is on disk.
  bool Flush();
  // As Flush, without running the actions that are due (for a store that closes: an action may
  // reach for it).
  bool WaitForDisk();
  // Main thread: the actions that wait for the disk.
  size_t waiting() const { return waiting_.size(); }

 private:
  struct Snapshot {
    Ticket ticket = 0;
    std::filesystem::path file;
    std::shared_ptr<FileWriter> writer;
    std::string contents;
    std::string what;
    bool started = false;  // the thread is writing it: it is neither replaced nor moved
  };
  struct Waiting {
    Ticket after = 0;
    std::function<void()> action;
  };

  void Run();
  void StartThreadLocked();
  // fork handlers (see the top of this file).
  void BeforeFork();
  void AfterForkInParent();
  void AfterForkInChild();

  // Everything below `mutex_` is shared between the main thread and the writer thread and read or
  // changed only while holding it; nothing else crosses: a snapshot's contents are a string of its
  // own, made on the main thread before Submit and only read by the thread, the FileWriter is
  // called on the thread alone while the snapshot is `started` (so nobody replaces it meanwhile),
  // and no JSON or store object is ever touched here. One mutex, no other lock held with it.
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // a snapshot queued, written or failed; a flush; the end
  std::deque<Snapshot> queue_;
  Ticket lastTicket_ = 0;
  Ticket durable_ = 0;
  uint64_t failures_ = 0;  // failed writes so far
  std::chrono::steady_clock::time_point retryAt_{};
  std::chrono::milliseconds backOff_{0};
  std::vector<std::string> failureLines_;  // logged by the main thread
  bool stopping_ = false;
  bool writing_ = false;
  std::unique_ptr<std::thread> thread_;

  // Main thread only.
  std::vector<Waiting> waiting_;
};

}  // namespace engine
