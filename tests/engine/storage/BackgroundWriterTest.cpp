#include "engine/storage/BackgroundWriter.h"

#include "FileText.h"

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::test_files::ReadFile;

// A writer whose writes wait at a gate while it is closed, noting each write ("<file name>=<text>")
// in order, and failing while told to.
class GatedWriter : public FileWriter {
 public:
  FileWriteResult Replace(const fs::path& file, std::string_view contents) override {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    if (failing_) {
      ++failed_;
      return {false, "write failure injected for a test"};
    }
    lock.unlock();
    FileWriteResult result = real_.Replace(file, contents);
    lock.lock();
    written_.push_back(file.filename().string() + "=" + std::string(contents));
    return result;
  }

  void Close() { Set([&] { open_ = false; }); }
  void Open() { Set([&] { open_ = true; }); }
  void SetFailing(bool failing) { Set([&] { failing_ = failing; }); }
  // Waits until `n` writes have begun.
  void WaitForArrivals(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrived_ >= n; });
  }
  std::vector<std::string> written() {
    std::lock_guard lock(mutex_);
    return written_;
  }
  int failed() {
    std::lock_guard lock(mutex_);
    return failed_;
  }

 private:
  template <class F>
  void Set(F change) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }

  AtomicFileWriter real_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  bool failing_ = false;
  int arrived_ = 0;
  int failed_ = 0;
  std::vector<std::string> written_;
};

class BackgroundWriterTest : public ::testing::Test {
 protected:
  fs::path a() const { return dir_.path() / "a.json"; }
  fs::path b() const { return dir_.path() / "b.json"; }
  BackgroundWriter::Ticket Put(const fs::path& file, const std::string& text) {
    return writer_.Submit(file, gate_, text, "test file");
  }

  ScopedTemporaryFolder dir_;
  ScopedLogCapture log_;
  std::shared_ptr<GatedWriter> gate_ = std::make_shared<GatedWriter>();
  BackgroundWriter writer_;
};

TEST_F(BackgroundWriterTest, ABurstIsOneWriteAndFilesAreWrittenInTheOrderHandedOver) {
  gate_->Close();
  Put(a(), "a1");
  gate_->WaitForArrivals(1);  // a1 is being written: it stays as it is
  Put(a(), "a2");
  Put(a(), "a3");             // replaces a2, which had not begun
  Put(b(), "b1");
  Put(a(), "a4");             // b1 is behind a3: a4 goes after it
  Put(a(), "a5");             // replaces a4
  EXPECT_TRUE(writer_.Pending(b()));
  gate_->Open();
  EXPECT_TRUE(writer_.Flush());
  EXPECT_EQ(gate_->written(), (std::vector<std::string>{"a.json=a1", "a.json=a3", "b.json=b1", "a.json=a5"}));
  EXPECT_EQ(ReadFile(a()), "a5");
  EXPECT_EQ(ReadFile(b()), "b1");
  EXPECT_EQ(writer_.durable(), writer_.submitted());
  EXPECT_FALSE(writer_.Pending(a()));
}

TEST_F(BackgroundWriterTest, AnAcknowledgementWaitsForEverySnapshotHandedOverBeforeIt) {
  // Each action notes what the disk held when it ran.
  std::vector<std::string> acknowledged;
  writer_.WhenOnDisk([&] { acknowledged.push_back("at once"); });  // nothing was queued
  EXPECT_EQ(acknowledged.size(), 1u);

  gate_->Close();
  Put(a(), "a1");
  Put(b(), "b1");
  writer_.WhenOnDisk([&] { acknowledged.push_back(ReadFile(b())); });
  gate_->WaitForArrivals(1);
  writer_.Pump();
  EXPECT_EQ(acknowledged.size(), 1u);  // a1 is still being written
  Put(a(), "a2");
  writer_.WhenOnDisk([&] { acknowledged.push_back(ReadFile(a())); });
  gate_->Open();
  // The engine pumps once a frame: the actions run on this thread, in order, once their writes landed.
  for (int frame = 0; frame < 1000 && acknowledged.size() < 3; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    writer_.Pump();
  }
  EXPECT_EQ(acknowledged, (std::vector<std::string>{"at once", "b1", "a2"}));
}

TEST_F(BackgroundWriterTest, AFailedWriteIsLoggedKeptAndRetriedWithTheNewestSnapshot) {
  gate_->SetFailing(true);
  Put(a(), "purchase:secret-token a1");
  bool acknowledged = false;
  writer_.WhenOnDisk([&] { acknowledged = true; });
  // Flush does not hang on a failing disk: it answers once the write has failed again.
  EXPECT_FALSE(writer_.Flush());
  EXPECT_FALSE(acknowledged);
  EXPECT_FALSE(fs::exists(a()));
  EXPECT_TRUE(log_->Contains(LogLevel::Error, "test file: could not write"));
  for (const LogLine& line : log_->lines()) EXPECT_EQ(line.text.find("secret-token"), std::string::npos) << line.text;

  // Meanwhile a newer snapshot replaces the failed one; the disk recovers; the back-off ends by
  // itself (no Flush), and only the newest contents are written.
  Put(a(), "a2");
  gate_->SetFailing(false);
  for (int frame = 0; frame < 1000 && !acknowledged; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    writer_.Pump();
  }
  EXPECT_TRUE(acknowledged);
  EXPECT_EQ(gate_->written(), (std::vector<std::string>{"a.json=a2"}));
  EXPECT_GE(gate_->failed(), 1);
}

TEST_F(BackgroundWriterTest, ClosingWritesWhatIsQueued) {
  {
    BackgroundWriter closing;
    gate_->Close();
    closing.Submit(a(), gate_, "a1", "test file");
    closing.Submit(b(), gate_, "b1", "test file");
    gate_->Open();
  }
  EXPECT_EQ(ReadFile(a()), "a1");
  EXPECT_EQ(ReadFile(b()), "b1");
}

// A forked child (the crash tests run each flow in one) gets a writer thread of its own.
TEST_F(BackgroundWriterTest, AForkedChildWritesWithAThreadOfItsOwn) {
  BackgroundWriter& shared = BackgroundWriter::Get();
  auto real = std::make_shared<AtomicFileWriter>();
  shared.Submit(a(), real, "parent", "test file");
  ASSERT_TRUE(shared.Flush());
  const pid_t pid = ::fork();
  if (pid == 0) {
    shared.Submit(b(), real, "child", "test file");
    ::_exit(shared.Flush() ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(b()), "child");
  shared.Submit(a(), real, "parent again", "test file");
  EXPECT_TRUE(shared.Flush());
  EXPECT_EQ(ReadFile(a()), "parent again");
}

}  // namespace
}  // namespace engine
