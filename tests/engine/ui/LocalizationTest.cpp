/*
 * Checks how a Localization table is filled and read. Texts come either from a JSON string through
 * LoadJson or, by language name, from the content folder through LoadLanguage. Reads then go
 * through Get, Has and KeysStartingWith. Tests that expect warnings or errors create the log
 * capture before the load, so that messages from loading are caught too.
 */
#include "engine/ui/Localization.h"
#include "engine/core/Log.h"
#include "engine/scene/Content.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Localization, KeysOfAPrefixComeInKeyOrderAndStopAtTheirEnd) {
  Localization texts;
  // By byte value 'Z' < '_' < 's', so TutorialZ sorts just before the wanted keys and Tutorials
  // just after them. A range that starts too early or ends too late would pick one of them up.
  ASSERT_TRUE(texts.LoadJson(R"({"Tutorial_B": "ب", "Tutorial_A": "الف", "Tutorial": "ت", "Tutorials": "x",
                                 "Shop_A": "س", "TutorialZ": "z"})"));
  EXPECT_EQ(texts.KeysStartingWith("Tutorial_"), (std::vector<std::string>{"Tutorial_A", "Tutorial_B"}));
  EXPECT_TRUE(texts.KeysStartingWith("Nothing_").empty());
  EXPECT_EQ(texts.KeysStartingWith("").size(), texts.size());
}

TEST(Localization, MissingKeyReadsAsTheKeyWithOneWarning) {
  ScopedLogCapture log;
  Localization texts;
  // A value that is not a string costs only its own entry: the load still succeeds, with two texts
  // and a warning naming the key.
  ASSERT_TRUE(texts.LoadJson(R"({"play": "بازی", "coins": "سکه", "broken": 5})"));
  EXPECT_EQ(texts.Get("play"), "بازی");
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "broken"));
  // Drops the warning about "broken", so the count below covers only the two reads of the missing
  // key.
  log.sink().Clear();

  EXPECT_EQ(texts.Get("shop-title"), "shop-title");
  EXPECT_EQ(texts.Get("shop-title"), "shop-title");
  EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log->Contains("shop-title"));

  // Text that is not an object of texts leaves the table as it was.
  EXPECT_FALSE(texts.LoadJson("[1, 2]"));
  EXPECT_FALSE(texts.LoadJson("{not json"));
  EXPECT_EQ(texts.Get("coins"), "سکه");
}

TEST(Localization, LanguagesLoadFromTheContentFolderOnly) {
  ScopedLogCapture log;
  Localization texts;
  EXPECT_TRUE(texts.LoadLanguage("fa"));
  EXPECT_EQ(texts.language(), "fa");
  EXPECT_TRUE(texts.Has("level-title"));
  EXPECT_FALSE(texts.LoadLanguage("../../etc/passwd"));
  EXPECT_FALSE(texts.LoadLanguage(""));
  EXPECT_FALSE(texts.LoadLanguage("xx"));  // no such file
  // A refused or failed load must leave both the language name and its texts in place.
  EXPECT_EQ(texts.language(), "fa");
  EXPECT_TRUE(texts.Has("level-title"));
  EXPECT_EQ(&Localization::Shared(), &Localization::Shared());
  EXPECT_TRUE(Localization::Shared().Has("level-title"));
}

// A screen's texts may live in a file of their own beside the main one; a key given twice keeps
// its first text and names both files, and a broken screen file loses only its own texts.
TEST(Localization, ScreensKeepTheirTextsInFilesOfTheirOwn) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "localization-screens";
  // A failed ASSERT below returns before the clean-up at the end, so files left by such a run are
  // removed first.
  fs::remove_all(root);
  fs::create_directories(root / "texts" / "fa");
  // The temporary stream closes at the end of the statement, so each file is complete on disk
  // before the load reads it.
  auto write = [&](const fs::path& name, const char* text) { std::ofstream(root / name) << text; };
  write("texts/fa.json", R"({"coins": "سکه", "hearts": "جان"})");
  write("texts/fa/b_shop.json", R"({"shop": "فروشگاه", "coins": "دوباره"})");
  write("texts/fa/a_map.json", R"({"map": "نقشه"})");
  write("texts/fa/c_broken.json", R"({"broken": )");
  write("texts/fa/notes.txt", R"({"note": "x"})");

  ScopedContentFolder folder(root);
  ScopedLogCapture log;
  Localization texts;
  ASSERT_TRUE(texts.LoadLanguage("fa"));
  EXPECT_EQ(texts.Get("map"), "نقشه");
  EXPECT_EQ(texts.Get("shop"), "فروشگاه");
  EXPECT_EQ(texts.Get("coins"), "سکه");
  EXPECT_FALSE(texts.Has("broken"));
  EXPECT_FALSE(texts.Has("note"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "b_shop.json: 'coins' is already given by"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "c_broken.json"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace engine
