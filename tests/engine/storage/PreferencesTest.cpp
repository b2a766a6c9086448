/*
 * Checks a small store of whole numbers kept in a JSON file. Each test changes a store or prepares
 * its file by hand, then reads back through the same object or through a new one on the same path,
 * which shows what really reached the disk. Here a setter answers whether the save worked, and a
 * failed save takes the change back from memory too.
 */
#include "engine/storage/Preferences.h"

#include "FileText.h"

#include "engine/time/Clock.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::test_files::ReadFile;
using engine::test_files::WriteFile;

TEST(PreferencesTest, NumbersRoundTripAcrossReopenInTheConfigFolder) {
  ScopedPaths paths;
  {
    Preferences prefs(Preferences::DefaultPath());
    EXPECT_EQ(prefs.path(), paths.root() / "config" / "preferences.json");
    EXPECT_EQ(prefs.GetInt("Sound", 1), 1);
    EXPECT_FALSE(prefs.HasKey("Sound"));
    EXPECT_TRUE(prefs.SetInt("Sound", 0));
    EXPECT_TRUE(prefs.SetInt("Music", -7));
    EXPECT_TRUE(prefs.SetInt("Temp", 3));
    EXPECT_TRUE(prefs.DeleteKey("Temp"));
    // Deleting a key that was not there counts as success, since the wanted state already holds.
    EXPECT_TRUE(prefs.DeleteKey("NeverThere"));
  }
  Preferences prefs(Preferences::DefaultPath());
  EXPECT_EQ(prefs.loadStatus(), AtomicFile::LoadStatus::Loaded);
  EXPECT_TRUE(prefs.HasKey("Sound"));
  // The fallback of 1 differs from the stored 0, so a lost value could not pass for a stored one.
  EXPECT_EQ(prefs.GetInt("Sound", 1), 0);
  EXPECT_EQ(prefs.GetInt("Music"), -7);
  EXPECT_FALSE(prefs.HasKey("Temp"));
}

TEST(PreferencesTest, ValuesThatAreNotWholeNumbersReadAsTheDefault) {
  ScopedTemporaryFolder dir;
  ScopedLogCapture log;
  const fs::path file = dir.path() / "preferences.json";
  WriteFile(file, R"({"format": "zurazor-preferences", "version": 1,
                      "values": {"a": "1", "b": 2.5, "c": 9000000000, "d": 4}})");
  Preferences prefs(file);
  EXPECT_EQ(prefs.GetInt("a", -1), -1);
  EXPECT_EQ(prefs.GetInt("b", -1), -1);
  // 9000000000 is a whole number but lies beyond the int maximum of 2147483647, so it reads as the
  // default rather than being cut down.
  EXPECT_EQ(prefs.GetInt("c", -1), -1);
  EXPECT_EQ(prefs.GetInt("d", -1), 4);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"b\" is not a whole number"));
}

TEST(PreferencesTest, FailedWriteChangesNothing) {
  ScopedTemporaryFolder dir;
  ScopedLogCapture log;
  const fs::path file = dir.path() / "preferences.json";
  auto writer = std::make_shared<FaultyFileWriter>();
  Preferences prefs(file, writer);
  ASSERT_TRUE(prefs.SetInt("Sound", 1));
  // From here on the writer refuses, so neither new values nor the deletion may show in memory:
  // Sound stays 1 and Music stays absent.
  writer->SetFailing(true);
  EXPECT_FALSE(prefs.SetInt("Sound", 0));
  EXPECT_FALSE(prefs.SetInt("Music", 0));
  EXPECT_FALSE(prefs.DeleteKey("Sound"));
  EXPECT_EQ(prefs.GetInt("Sound", -1), 1);
  EXPECT_FALSE(prefs.HasKey("Music"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "preferences: could not save \"Sound\""));
  // A second store reads the file itself and finds the value from before the failure.
  EXPECT_EQ(Preferences(file).GetInt("Sound", -1), 1);
}

TEST(PreferencesTest, CorruptFileIsMovedAsideAndAStaleTemporaryFileRemoved) {
  ScopedTemporaryFolder dir;
  ScopedLogCapture log;
  // The moved file is named after the current time, so the clock is fixed: 08:00:00 on 1 May 2026
  // gives 20260501T080000Z.
  ScopedManualClock clock(DateTime::Utc(2026, 5, 1, 8, 0, 0));
  const fs::path file = dir.path() / "preferences.json";
  // The JSON breaks off after the colon, so it cannot be parsed.
  WriteFile(file, "{\"values\": ");
  WriteFile(AtomicFile::TemporaryPathFor(file), "half");
  Preferences prefs(file);
  EXPECT_EQ(prefs.loadStatus(), AtomicFile::LoadStatus::MovedAside);
  EXPECT_TRUE(fs::exists(dir.path() / "preferences.json.corrupt-20260501T080000Z"));
  EXPECT_FALSE(fs::exists(AtomicFile::TemporaryPathFor(file)));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "preferences: "));
  // With the bad file out of the way, the store starts empty and can be saved again.
  EXPECT_TRUE(prefs.SetInt("Sound", 1));
  EXPECT_EQ(Preferences(file).GetInt("Sound"), 1);
}

}  // namespace
}  // namespace engine
