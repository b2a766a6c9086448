/*
 * Checks that the credential store keeps key and value pairs across instances, in a file whose
 * mode shuts out other users. Changes show in memory at once, while a shared background writer
 * takes them to disk, so Set reports acceptance and Flush reports whether the write landed. Each
 * test works in a temporary location, and the later ones capture the log to check what is
 * reported.
 */
#include "engine/storage/SecureStore.h"

#include "FileText.h"

#include "engine/core/Log.h"
#include "engine/storage/BackgroundWriter.h"
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::test_files::ReadFile;
using engine::test_files::WriteFile;

// The mask drops the file type bits. A failed stat is recorded as a test failure and yields 0,
// because info starts zeroed.
mode_t ModeOf(const fs::path& p) {
  struct stat info{};
  EXPECT_EQ(::stat(p.c_str(), &info), 0) << p;
  return info.st_mode & 0777;
}

TEST(SecureStoreTest, CredentialsRoundTripInAFileOfTheUserAlone) {
  ScopedPaths paths;
  {
    // This store must be gone before the file is examined, so the second one below has to get its
    // values from disk.
    SecureStore store;
    EXPECT_EQ(store.path(), paths.root() / "data" / "credentials.json");
    EXPECT_EQ(store.loadStatus(), AtomicFile::LoadStatus::Missing);
    EXPECT_FALSE(store.Has("access"));
    EXPECT_EQ(store.Get("access"), std::nullopt);
    EXPECT_TRUE(store.Set("access", "a-token"));
    EXPECT_TRUE(store.Set("password", "p@ss wörd"));
    EXPECT_TRUE(store.Set("temporary", "x"));
    EXPECT_TRUE(store.Remove("temporary"));
    // Removing a key that was never set still counts as success.
    EXPECT_TRUE(store.Remove("never-there"));
  }
  EXPECT_EQ(ModeOf(paths.root() / "data" / "credentials.json"), 0600u);
  EXPECT_EQ(ModeOf(paths.root() / "data"), 0700u);

  SecureStore store;
  EXPECT_EQ(store.loadStatus(), AtomicFile::LoadStatus::Loaded);
  EXPECT_EQ(store.Get("access"), "a-token");
  EXPECT_EQ(store.GetOr("password"), "p@ss wörd");
  EXPECT_FALSE(store.Has("temporary"));
  EXPECT_EQ(store.Keys(), (std::vector<std::string>{"access", "password"}));
  EXPECT_TRUE(store.Clear());
  // A fresh instance must see the emptied state while the first store is still alive.
  EXPECT_TRUE(SecureStore().Keys().empty());
}

TEST(SecureStoreTest, AFileOthersCanReadIsSetBackToTheUserAlone) {
  ScopedTemporaryFolder dir;
  const fs::path file = dir.path() / "credentials.json";
  ASSERT_TRUE(SecureStore(file).Set("refresh", "r"));
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  ScopedLogCapture log;
  SecureStore store(file);
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(store.Get("refresh"), "r");
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "set it back to mode 0600"));
}

// A write the disk refuses keeps the change in memory and lands once the disk takes it again;
// what is refused at once (a text that is not UTF-8) changes nothing. No value reaches the log.
TEST(SecureStoreTest, AFailedWriteKeepsTheChangeUntilItLandsAndNoValueIsEverLogged) {
  ScopedTemporaryFolder dir;
  const fs::path file = dir.path() / "credentials.json";
  ScopedLogCapture log;
  auto writer = std::make_shared<FaultyFileWriter>();
  SecureStore store(file, writer);
  ASSERT_TRUE(store.Set("access", "old-secret"));
  // Puts the old value on disk before writes start failing, so the file has something to keep.
  ASSERT_TRUE(BackgroundWriter::Get().Flush());
  writer->SetFailing(true);
  EXPECT_TRUE(store.Set("access", "new-secret"));
  EXPECT_TRUE(store.Set("refresh", "refresh-secret"));
  EXPECT_FALSE(BackgroundWriter::Get().Flush());
  EXPECT_EQ(store.Get("access"), "new-secret");
  EXPECT_NE(ReadFile(file).find("old-secret"), std::string::npos);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "credential store: could not write"));

  writer->SetFailing(false);
  // The byte 0xff cannot occur in UTF-8. The writer works again by now, so the refusal comes from
  // the text and not the disk.
  EXPECT_FALSE(store.Set("username", "\xff\xfe not utf-8"));
  EXPECT_FALSE(store.Has("username"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "credential store: could not save \"username\""));
  // Neither refused change is set again; this flush alone has to land them.
  EXPECT_TRUE(BackgroundWriter::Get().Flush());
  EXPECT_EQ(SecureStore(file).Get("access"), "new-secret");
  EXPECT_EQ(SecureStore(file).Get("refresh"), "refresh-secret");
  for (const LogLine& line : log->lines()) {
    EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
  }
}

}  // namespace
}  // namespace engine
