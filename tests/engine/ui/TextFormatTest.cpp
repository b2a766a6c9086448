#include "engine/ui/TextFormat.h"
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace engine {
namespace {

TEST(TextFormat, PersianDigits) {
  EXPECT_EQ(TextFormat::ToPersianDigits("0123456789"), "۰۱۲۳۴۵۶۷۸۹");
  EXPECT_EQ(TextFormat::ToPersianDigits("X5 مرحله 12"), "X۵ مرحله ۱۲");
  EXPECT_EQ(TextFormat::ToLatinDigits("۰۱۲۳۴۵۶۷۸۹ ٣"), "0123456789 3");
}

TEST(TextFormat, Numbers) {
  struct Case {
    std::int64_t value;
    bool persian;
    const char* separator;
    const char* text;
  };
  const Case cases[] = {
      {0, false, ",", "0"},
      {999, false, ",", "999"},
      {1000, false, ",", "1,000"},
      {1234567, false, ",", "1,234,567"},
      {-1000, false, ",", "-1,000"},
      {1234567, true, ",", "۱,۲۳۴,۵۶۷"},
      {1234567, true, "٬", "۱٬۲۳۴٬۵۶۷"},
      {250, true, "", "۲۵۰"},
      {std::numeric_limits<std::int64_t>::min(), false, ",", "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextFormat::Number(c.value, c.persian, c.separator), c.text) << c.value;
  EXPECT_EQ(TextFormat::Thousands(12000), "12,000");
}

// What a right-to-left label draws, left to right as a person sees it: the runs' texts, each
// right-to-left run's letters reversed (digits joined by ":" or "/" make one left-to-right run).
std::string Drawn(const std::string& logical) {
  std::string out;
  for (const TextRun& run : TextLayout::VisualRuns(logical, {TextDirection::RightToLeft, true, false})) {
    if (!run.rightToLeft) {
      out += run.text;
      continue;
    }
    std::u32string letters = TextLayout::DecodeUtf8(run.text);
    out += TextLayout::EncodeUtf8(std::u32string(letters.rbegin(), letters.rend()));
  }
  return out;
}

// Counters read progress before target and countdowns hours, minutes, seconds, as a Persian phone
// shows them: checked on what a right-to-left label draws, not only on the string.
TEST(TextFormat, CountersAndCountdownsAreDrawnInReadingOrder) {
  EXPECT_EQ(TextFormat::Counter(3, 1), "1/3");
  EXPECT_EQ(Drawn(TextFormat::Counter(3, 0, true)), "۰/۳");
  EXPECT_EQ(Drawn(TextFormat::Counter(10, 4, true)), "۴/۱۰");

  struct Case {
    std::int64_t seconds;
    CountdownParts parts;
    const char* drawn;
  };
  const std::int64_t h = 3600, d = 86400;
  const Case cases[] = {
      {29 * 60 + 54, CountdownParts::MinutesSeconds, "۲۹:۵۴"},
      {12 * 60 + 5, CountdownParts::HoursWhenAny, "۱۲:۰۵"},
      {h + 12 * 60 + 5, CountdownParts::HoursWhenAny, "۰۱:۱۲:۰۵"},
      {30 * h, CountdownParts::HoursWhenAny, "۳۰:۰۰:۰۰"},  // days count as hours
      {h + 2 * 60 + 3, CountdownParts::HoursMinutesSeconds, "۰۱:۰۲:۰۳"},
      {6 * d + 23 * h + 59 * 60 + 59, CountdownParts::DaysHoursMinutesSeconds, "۰۶:۲۳:۵۹:۵۹"},
      {d + 5, CountdownParts::HoursMinutesSeconds, "۰۰:۰۰:۰۵"},  // whole days left out
      {-30, CountdownParts::MinutesSeconds, "۰۰:۰۰"},
  };
  for (const Case& c : cases) {
    const std::string text = TextFormat::Countdown(c.seconds, c.parts, true);
    EXPECT_EQ(Drawn(text), c.drawn) << c.seconds;
    // Beside a Persian word the number stays whole, at the word's left.
    EXPECT_EQ(Drawn("زمان " + text), std::string(c.drawn) + " نامز") << c.seconds;
  }
  EXPECT_EQ(TextFormat::Countdown(65, CountdownParts::MinutesSeconds), "01:05");
}

TEST(TextFormat, WrapWordsBreaksBetweenWordsByLetters) {
  struct Case {
    const char* text;
    size_t letters;
    const char* wrapped;
  };
  for (const Case c : {
           Case{"", 10, ""},
           Case{"one two three", 7, "one two\nthree"},
           Case{"one two three", 3, "one\ntwo\nthree"},
           Case{"unbreakable word", 4, "unbreakable\nword"},
           Case{"kept\nbreak here", 20, "kept\nbreak here"},
           // Letters, not bytes: five Persian letters fit a line of five.
           Case{"سلام سلام", 5, "سلام\nسلام"},
           Case{"سلام سلام", 9, "سلام سلام"},
       })
    EXPECT_EQ(TextFormat::WrapWords(c.text, c.letters), c.wrapped) << c.text << " at " << c.letters;
}

}  // namespace
}  // namespace engine
