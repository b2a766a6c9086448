#include "engine/storage/AtomicFile.h"

#include "FileText.h"

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::test_files::ReadFile;
using engine::test_files::WriteFile;

// Files in the folder other than the file itself and its lock.
std::vector<std::string> Leftovers(const fs::path& folder, const fs::path& file) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path& p = entry.path();
    if (p != file && p != AtomicFile::LockPathFor(file)) out.push_back(p.filename().string());
  }
  return out;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "save.json"; }
  ScopedTemporaryFolder dir_;
  ScopedLogCapture log_;
};

TEST_F(AtomicFileTest, ConcurrentWritersEachLandWholeAndEachAnswersTruly) {
  // Two writers of large texts at once, in rounds: each write answers success, the file always
  // holds one of the two texts whole, and no temporary is left.
  const std::string a(4 << 20, 'a'), b(4 << 20, 'b');
  for (int round = 0; round < 4; ++round) {
    FileWriteResult first, second;
    std::thread t1([&] { first = AtomicFileWriter().Replace(file(), a); });
    std::thread t2([&] { second = AtomicFileWriter().Replace(file(), b); });
    t1.join();
    t2.join();
    EXPECT_TRUE(first.ok) << first.error;
    EXPECT_TRUE(second.ok) << second.error;
    const std::string landed = ReadFile(file());
    EXPECT_TRUE(landed == a || landed == b) << "round " << round;
    EXPECT_TRUE(Leftovers(dir_.path(), file()).empty());
  }
}

TEST_F(AtomicFileTest, StaleTemporariesGoAtLoadUnlessAWriterHoldsTheLock) {
  WriteFile(file(), R"({"format": "zurazor-save", "version": 1, "values": {"coins": 3}})");
  const fs::path legacy = AtomicFile::TemporaryPathFor(file());
  const fs::path unique = legacy.string() + "-Ab12Cd";
  const fs::path unrelated = dir_.path() / "save.json.tmp-notes.txt";
  for (const fs::path& p : {legacy, unique, unrelated}) WriteFile(p, "half a write");

  // Another writer is in the middle of its write: its temporary may be live.
  {
    int lock = ::open(AtomicFile::LockPathFor(file()).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    AtomicFile busy(file(), "save file");
    EXPECT_EQ(busy.LoadValues("zurazor-save").status, AtomicFile::LoadStatus::Loaded);
    EXPECT_TRUE(fs::exists(unique));
    EXPECT_TRUE(fs::exists(legacy));
    ::close(lock);
  }

  AtomicFile idle(file(), "save file");
  AtomicFile::JsonLoad load = idle.LoadValues("zurazor-save");
  EXPECT_EQ(load.status, AtomicFile::LoadStatus::Loaded);
  EXPECT_EQ(load.document["coins"], 3);
  EXPECT_FALSE(fs::exists(unique));
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_TRUE(fs::exists(unrelated));  // not a name a writer makes
  EXPECT_TRUE(log_->Contains(LogLevel::Warning, "left by an interrupted write"));
}

}  // namespace
}  // namespace engine
