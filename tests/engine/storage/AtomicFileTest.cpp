#include "engine/storage/AtomicFile.h"

#include "FileText.h"

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <functional>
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

// A file that is there but cannot be read may hold good data (a permission, a passing fault): it
// is reported and left where it is, and nothing is written over it. Only a file that was read and
// found unusable is moved aside.
TEST_F(AtomicFileTest, AFileThatCannotBeReadIsLeftAloneAndNeverWrittenOver) {
  const std::string good = R"({"format": "zurazor-save", "version": 1, "values": {"coins": 3}})";
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* logged;
  };
  std::vector<Case> cases = {
      {"a folder in its place", [&] { fs::create_directories(file() / "inside"); }, "is a folder, not a file"},
  };
  // Permissions do not stop the superuser.
  if (::geteuid() != 0) {
    cases.push_back({"no read permission",
                     [&] {
                       WriteFile(file(), good);
                       fs::permissions(file(), fs::perms::none);
                     },
                     "could not be opened: Permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::permissions(file(), fs::perms::owner_all, ec);
    fs::remove_all(file());
    log_.sink().Clear();
    c.make();

    AtomicFile stored(file(), "save file");
    AtomicFile::JsonLoad load = stored.LoadValues("zurazor-save");
    EXPECT_EQ(load.status, AtomicFile::LoadStatus::Blocked);
    EXPECT_TRUE(stored.blocked());
    EXPECT_TRUE(log_->Contains(LogLevel::Error, c.logged));
    EXPECT_TRUE(log_->Contains(LogLevel::Error, "leaving it alone, changes will not be saved"));
    EXPECT_FALSE(stored.Write("{}").ok);
    EXPECT_TRUE(Leftovers(dir_.path(), file()).empty());  // nothing moved aside
    ASSERT_TRUE(fs::exists(file()));
    if (fs::is_regular_file(file())) {
      fs::permissions(file(), fs::perms::owner_all);
      EXPECT_EQ(ReadFile(file()), good);
    }
  }
}

}  // namespace
}  // namespace engine
