#pragma once
// Number and counter texts for the Persian interface.
//
// Composite labels are built in reading order, as a Persian phone shows them: a counter reads
// progress before target ("1/3"), a countdown hours before minutes before seconds. The text
// layout is real bidi: digits joined by "/" or ":" stay one left-to-right run inside a
// right-to-left label, so these strings are never reversed for the label. Each countdown part is
// a component of the remaining time (seconds 0-59, minutes 0-59, hours 0-23, then whole days),
// written with at least two digits and joined by ":".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class CountdownParts {
  MinutesSeconds,           // "mm:ss"
  HoursWhenAny,             // "mm:ss", with "hh:" in front only when there are hours (whole days count as hours)
  HoursMinutesSeconds,      // "hh:mm:ss"
  DaysHoursMinutesSeconds,  // "dd:hh:mm:ss"
};

class TextFormat {
 public:
  // Latin digits 0-9 become Persian digits (۰-۹); everything else stays.
  static std::string ToPersianDigits(std::string_view text);
  // Persian (۰-۹) and Arabic-Indic (٠-٩) digits become Latin digits.
  static std::string ToLatinDigits(std::string_view text);

  // A whole number in decimal, with `separator` between groups of three digits when it is not
  // empty, in Persian digits when asked. The minus sign stays in front.
  static std::string Number(std::int64_t value, bool persianDigits = false, std::string_view separator = "");
  static std::string Thousands(std::int64_t value, bool persianDigits = false) { return Number(value, persianDigits, ","); }

  // Progress before target: Counter(3, 1) is "1/3" ("1 of 3").
  static std::string Counter(std::int64_t target, std::int64_t done, bool persianDigits = false);

  // A countdown of the remaining whole seconds (below 0 reads as 0), largest part first.
  static std::string Countdown(std::int64_t totalSeconds, CountdownParts parts, bool persianDigits = false);

  // Labels do not wrap by themselves: a longer text is broken into lines between words, at most
  // `maxLetters` letters a line (a word longer than that keeps a line of its own; line breaks
  // already in the text stay).
  static std::string WrapWords(std::string_view text, size_t maxLetters);
};

}  // namespace engine
