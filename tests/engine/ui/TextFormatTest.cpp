#include "engine/ui/TextFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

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

TEST(TextFormat, CountersAndCountdownsAreBuiltForRightToLeft) {
  EXPECT_EQ(TextFormat::Counter(3, 1), "3/1");  // target first
  EXPECT_EQ(TextFormat::Counter(10, 4, true), "۱۰/۴");

  struct Case {
    std::int64_t seconds;
    CountdownParts parts;
    const char* text;
  };
  const std::int64_t h = 3600, d = 86400;
  const Case cases[] = {
      {12 * 60 + 5, CountdownParts::MinutesSeconds, "05:12"},
      {12 * 60 + 5, CountdownParts::HoursWhenAny, "05:12"},
      {h + 12 * 60 + 5, CountdownParts::HoursWhenAny, "05:12:01"},
      {h + 2 * 60 + 3, CountdownParts::HoursMinutesSeconds, "03:02:01"},
      {2 * d + 3 * h + 4 * 60 + 5, CountdownParts::DaysHoursMinutesSeconds, "05:04:03:02"},
      {d + 5, CountdownParts::HoursMinutesSeconds, "05:00:00"},  // whole days left out
      {-30, CountdownParts::MinutesSeconds, "00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextFormat::Countdown(c.seconds, c.parts), c.text) << c.seconds;
  EXPECT_EQ(TextFormat::Countdown(65, CountdownParts::MinutesSeconds, true), "۰۵:۰۱");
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
