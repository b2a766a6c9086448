#include "engine/ui/Localization.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Localization, MissingKeyReadsAsTheKeyWithOneWarning) {
  ScopedLogCapture log;
  Localization texts;
  ASSERT_TRUE(texts.LoadJson(R"({"play": "بازی", "coins": "سکه", "broken": 5})"));
  EXPECT_EQ(texts.Get("play"), "بازی");
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "broken"));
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
  EXPECT_EQ(texts.language(), "fa");
  EXPECT_TRUE(texts.Has("level-title"));
  EXPECT_EQ(&Localization::Shared(), &Localization::Shared());
  EXPECT_TRUE(Localization::Shared().Has("level-title"));
}

}  // namespace
}  // namespace engine
