#include "engine/storage/BackgroundWriter.h"

#include "engine/core/Log.h"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <new>

namespace engine {

BackgroundWriter& BackgroundWriter::Get() {
  // Never destroyed: stores closed by static destructors at exit still flush through it, and a
  // thread blocked in a wait is no reason to hold the exit up.
  static BackgroundWriter* writer = [] {
    auto* made = new BackgroundWriter();
    ::pthread_atfork([] { Get().BeforeFork(); }, [] { Get().AfterForkInParent(); },
                     [] { Get().AfterForkInChild(); });
    return made;
  }();
  return *writer;
}

BackgroundWriter::~BackgroundWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    retryAt_ = {};
  }
  changed_.notify_all();
  if (thread_ && thread_->joinable()) thread_->join();
}

void BackgroundWriter::StartThreadLocked() {
  if (!thread_) thread_ = std::make_unique<std::thread>([this] { Run(); });
}

BackgroundWriter::Ticket BackgroundWriter::Submit(std::filesystem::path file, std::shared_ptr<FileWriter> writer,
                                                  std::string contents, std::string what) {
  Ticket ticket = 0;
  {
    std::lock_guard lock(mutex_);
    ticket = ++lastTicket_;
    if (!queue_.empty() && !queue_.back().started && queue_.back().file == file) {
      // The waiting snapshot of this file is the last one queued: the new one replaces it.
      Snapshot& last = queue_.back();
      last.ticket = ticket;
      last.writer = std::move(writer);
      last.contents = std::move(contents);
      last.what = std::move(what);
    } else {
      queue_.push_back({ticket, std::move(file), std::move(writer), std::move(contents), std::move(what), false});
    }
    StartThreadLocked();
  }
  changed_.notify_all();
  return ticket;
}

BackgroundWriter::Ticket BackgroundWriter::submitted() const {
  std::lock_guard lock(mutex_);
  return lastTicket_;
}

BackgroundWriter::Ticket BackgroundWriter::durable() const {
  std::lock_guard lock(mutex_);
  return durable_;
}

bool BackgroundWriter::Pending(const std::filesystem::path& file) const {
  std::lock_guard lock(mutex_);
  return std::any_of(queue_.begin(), queue_.end(), [&](const Snapshot& s) { return s.file == file; });
}

void BackgroundWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (stopping_) return;
      changed_.wait(lock);
      continue;
    }
    if (std::chrono::steady_clock::now() < retryAt_) {
      changed_.wait_until(lock, retryAt_);
      continue;
    }
    Snapshot& head = queue_.front();
    head.started = true;
    writing_ = true;
    // Read without the lock: a started snapshot is changed by nobody, and a deque keeps the
    // address of its front while others are added behind it.
    const std::filesystem::path& file = head.file;
    const std::string& contents = head.contents;
    FileWriter& writer = *head.writer;
    lock.unlock();
    FileWriteResult written;
    try {
      written = writer.Replace(file, contents);
    } catch (const std::exception& e) {
      written = {false, e.what()};
    }
    lock.lock();
    writing_ = false;
    Snapshot& done = queue_.front();
    if (written.ok) {
      durable_ = done.ticket;
      queue_.pop_front();
      backOff_ = std::chrono::milliseconds{0};
      retryAt_ = {};
    } else {
      ++failures_;
      done.started = false;
      backOff_ = std::clamp(backOff_ * 2, kRetryFirst, kRetryMost);
      retryAt_ = std::chrono::steady_clock::now() + backOff_;
      failureLines_.push_back(fmt::format("{}: could not write {}: {}; kept in memory, tried again in {} ms",
                                          done.what, done.file.string(), written.error, backOff_.count()));
      if (stopping_) {
        // At the end: tried once more, then given up with what it held.
        failureLines_.push_back(fmt::format("{}: the changes not written to {} are lost", done.what, done.file.string()));
        queue_.clear();
      }
    }
    lock.unlock();
    changed_.notify_all();
    lock.lock();
  }
}

void BackgroundWriter::WhenOnDisk(std::function<void()> action) {
  if (!action) return;
  Ticket after = 0;
  {
    std::lock_guard lock(mutex_);
    after = lastTicket_;
    if (durable_ >= after && waiting_.empty()) {
      after = 0;
    }
  }
  if (after == 0) {
    action();
    return;
  }
  waiting_.push_back({after, std::move(action)});
}

void BackgroundWriter::Pump() {
  std::vector<std::string> failures;
  Ticket durable = 0;
  {
    std::lock_guard lock(mutex_);
    failures.swap(failureLines_);
    durable = durable_;
  }
  for (const std::string& line : failures) Log::Error("{}", line);
  if (waiting_.empty() || waiting_.front().after > durable) return;
  // The ready ones, in order; actions they queue wait for the next pump.
  auto end = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.after > durable; });
  std::vector<Waiting> ready(std::make_move_iterator(waiting_.begin()), std::make_move_iterator(end));
  waiting_.erase(waiting_.begin(), end);
  for (Waiting& w : ready) {
    try {
      w.action();
    } catch (const std::exception& e) {
      Log::Error("an action waiting for the disk failed: {}", e.what());
    }
  }
}

bool BackgroundWriter::Flush() {
  const bool landed = WaitForDisk();
  Pump();
  return landed;
}

bool BackgroundWriter::WaitForDisk() {
  bool landed = false;
  {
    std::unique_lock lock(mutex_);
    const Ticket target = lastTicket_;
    const uint64_t failuresBefore = failures_;
    retryAt_ = {};  // no waiting out a back-off
    if (!queue_.empty()) StartThreadLocked();  // a forked child has none yet
    changed_.notify_all();
    changed_.wait(lock, [&] { return durable_ >= target || failures_ > failuresBefore; });
    landed = durable_ >= target;
  }
  return landed;
}

void BackgroundWriter::BeforeFork() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !writing_; });
  lock.release();  // held across the fork; both sides unlock it
}

void BackgroundWriter::AfterForkInParent() { mutex_.unlock(); }

void BackgroundWriter::AfterForkInChild() {
  // The thread did not come along; its object is let go without a join, and the next snapshot
  // starts a new one. The condition variable still counts the thread as waiting on it (a
  // broadcast would wait for it for ever): it is made anew in place, the old one never destroyed.
  [[maybe_unused]] std::thread* gone = thread_.release();
  new (&changed_) std::condition_variable();
  mutex_.unlock();
}

}  // namespace engine
