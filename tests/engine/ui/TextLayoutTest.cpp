/*
 * Checks the path from a string in typing order to what is drawn from left to right. VisualRuns
 * gives the pieces of a line with their direction, VisualLine gives the finished line, and the
 * Text widget applies the same ordering to each line of its text. The run test rebuilds the line
 * from its runs and compares it with VisualLine, so the two must agree. UTF-8 is decoded to code
 * points wherever single letters are moved or compared.
 */
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(TextLayout, RightToLeftRunsAreReversedAndNumbersKeptInOrder) {
  struct Case {
    const char* logical;
    TextLayoutOptions options;
    const char* visual;
  };
  // Expected strings hold characters in drawn order, leftmost first, though an editor may reorder
  // them on display. For "مرحله 12" that is '1', '2', a space, then the word's letters from last
  // to first.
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

TEST(TextLayout, VisualRunsGiveTheVisualLinesOrderRunByRun) {
  struct Case {
    const char* logical;
    TextLayoutOptions options;
    std::vector<TextRun> runs;
  };
  // Runs are listed from left to right, but the text inside each stays in typing order. So the
  // closing bracket, typed last, is the first run, and the first word is the last.
  const Case cases[] = {
      {"مرحله 12", {}, {{"12", false}, {"مرحله ", true}}},
      {"سکه 250 از (3/10)", {TextDirection::RightToLeft, true, false},
       {{")", true}, {"۳/۱۰", false}, {" از (", true}, {"۲۵۰", false}, {"سکه ", true}}},
      {"Level 3 سطح", {TextDirection::LeftToRight, false, false}, {{"Level 3 ", false}, {"سطح", true}}},
      {"abc", {}, {{"abc", false}}},
      {"", {}, {}},
  };
  // Run texts keep their brackets as typed while VisualLine gives them mirrored, so the rebuilt
  // line has to swap them. Round brackets are the only ones in the cases.
  auto mirror = [](char32_t c) { return c == U'(' ? U')' : c == U')' ? U'(' : c; };
  for (const Case& c : cases) {
    std::vector<TextRun> runs = TextLayout::VisualRuns(c.logical, c.options);
    EXPECT_EQ(runs, c.runs) << c.logical;

    // Laid out run by run (right-to-left runs reversed and mirrored), the line reads as its
    // visual order.
    std::u32string flat;
    for (const TextRun& r : runs) {
      std::u32string part = TextLayout::DecodeUtf8(r.text);
      if (r.rightToLeft) {
        // Reversing works on code points, since reversing UTF-8 bytes would break the Persian
        // letters.
        std::reverse(part.begin(), part.end());
        for (char32_t& ch : part) ch = mirror(ch);
      }
      flat += part;
    }
    // Shaping swaps letters for joined forms, which the runs' plain letters could not match.
    TextLayoutOptions plain = c.options;
    plain.shape = false;
    EXPECT_EQ(TextLayout::EncodeUtf8(flat), TextLayout::VisualLine(c.logical, plain)) << c.logical;
  }
}

TEST(TextLayout, TextWidgetKeepsTheLogicalStringAndGivesVisualLines) {
  Engine e;
  auto& label = e.CreateObject("label").AddComponent<Text>();
  const std::string logical = "مرحله 7\nسکه 250";
  label.SetText(logical);
  // Set after the text, yet it must still reach the visual lines, while text() keeps its Latin
  // digits.
  label.SetPersianDigits(true);
  EXPECT_EQ(label.text(), logical);
  ASSERT_EQ(label.visualLines().size(), 2u);
  EXPECT_EQ(label.visualLines()[0], "۷ هلحرم");
  EXPECT_EQ(label.visualLines()[1], "۲۵۰ هکس");
  EXPECT_TRUE(label.rightToLeft());
  label.SetText("Level 7");
  // With Auto, Latin text makes the label left to right; the Persian digits setting stays on,
  // hence "Level ۷".
  label.SetDirection(TextDirection::Auto);
  EXPECT_FALSE(label.rightToLeft());
  EXPECT_EQ(label.visualText(), "Level ۷");
}

TEST(TextLayout, ShapingJoinsLettersAndMalformedBytesAreReplaced) {
  TextLayoutOptions shaped;
  shaped.shape = true;
  // Four letters become three code points, because lam and alef merge into one.
  std::u32string v = TextLayout::DecodeUtf8(TextLayout::VisualLine("سلام", shaped));
  // Isolated meem (alef never joins forward), the final lam-alef ligature, initial seen.
  EXPECT_EQ(v, (std::u32string{U'\uFEE1', U'\uFEFC', U'\uFEB3'}));

  // 0xC3 opens a two-byte sequence that never ends, and gives one replacement character.
  EXPECT_EQ(TextLayout::DecodeUtf8("a\xC3"), (std::u32string{U'a', U'\uFFFD'}));
  EXPECT_EQ(TextLayout::DecodeUtf8("\xC0\xAF"), (std::u32string{U'\uFFFD', U'\uFFFD'}));  // overlong '/'
  // The round trip covers characters of two, three and four bytes.
  EXPECT_EQ(TextLayout::EncodeUtf8(TextLayout::DecodeUtf8("ک۱€😀")), "ک۱€😀");
}

}  // namespace
}  // namespace engine
