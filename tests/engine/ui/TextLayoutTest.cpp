#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(TextLayout, RightToLeftRunsAreReversedAndNumbersKeptInOrder) {
  struct Case {
    const char* logical;
    TextLayoutOptions options;
    const char* visual;
  };
  const Case cases[] = {
      {"مرحله 12", {}, "12 هلحرم"},
      {"مرحله 12", {TextDirection::RightToLeft, true, false}, "۱۲ هلحرم"},
      {"مرحله ۱۲", {}, "۱۲ هلحرم"},                 // Persian digits are a number run too
      {"سلام abc", {}, "abc مالس"},                  // a Latin word stays left to right
      {"(سلام)", {}, "(مالس)"},                      // brackets mirrored
      {"3/1", {}, "3/1"},                            // a counter stays whole
      {"05:12", {}, "05:12"},                        // so does a countdown
      {"Hello, world", {TextDirection::Auto, false, false}, "Hello, world"},
      {"", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TextLayout::VisualLine(c.logical, c.options), c.visual) << c.logical;
}

TEST(TextLayout, TextWidgetKeepsTheLogicalStringAndGivesVisualLines) {
  Engine e;
  auto& label = e.CreateObject("label").AddComponent<Text>();
  const std::string logical = "مرحله 7\nسکه 250";
  label.SetText(logical);
  label.SetPersianDigits(true);
  EXPECT_EQ(label.text(), logical);
  ASSERT_EQ(label.visualLines().size(), 2u);
  EXPECT_EQ(label.visualLines()[0], "۷ هلحرم");
  EXPECT_EQ(label.visualLines()[1], "۲۵۰ هکس");
  EXPECT_TRUE(label.rightToLeft());
  label.SetText("Level 7");
  label.SetDirection(TextDirection::Auto);
  EXPECT_FALSE(label.rightToLeft());
  EXPECT_EQ(label.visualText(), "Level ۷");
}

TEST(TextLayout, ShapingJoinsLettersAndMalformedBytesAreReplaced) {
  TextLayoutOptions shaped;
  shaped.shape = true;
  std::u32string v = TextLayout::DecodeUtf8(TextLayout::VisualLine("سلام", shaped));
  // Isolated meem (alef never joins forward), the final lam-alef ligature, initial seen.
  EXPECT_EQ(v, (std::u32string{U'\uFEE1', U'\uFEFC', U'\uFEB3'}));

  EXPECT_EQ(TextLayout::DecodeUtf8("a\xC3"), (std::u32string{U'a', U'\uFFFD'}));
  EXPECT_EQ(TextLayout::DecodeUtf8("\xC0\xAF"), (std::u32string{U'\uFFFD', U'\uFFFD'}));  // overlong '/'
  EXPECT_EQ(TextLayout::EncodeUtf8(TextLayout::DecodeUtf8("ک۱€😀")), "ک۱€😀");
}

}  // namespace
}  // namespace engine
