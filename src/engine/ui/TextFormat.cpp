/*
 * Builds number, counter and countdown strings and breaks long labels into lines. Numbers are
 * composed in Latin digits and converted last, so grouping and padding deal with one-byte digits.
 * Digit conversion works on code points, since a Persian digit takes two bytes in UTF-8.
 */
#include "engine/ui/TextFormat.h"

#include "engine/ui/TextLayout.h"

#include <fmt/format.h>

namespace engine {

// Malformed bytes do not survive the round trip: they come back as U+FFFD.
std::string TextFormat::ToPersianDigits(std::string_view text) {
  std::u32string s = TextLayout::DecodeUtf8(text);
  for (char32_t& c : s)
    if (c >= U'0' && c <= U'9') c = U'\u06F0' + (c - U'0');
  return TextLayout::EncodeUtf8(s);
}

std::string TextFormat::ToLatinDigits(std::string_view text) {
  std::u32string s = TextLayout::DecodeUtf8(text);
  for (char32_t& c : s) {
    if (c >= U'\u06F0' && c <= U'\u06F9') c = U'0' + (c - U'\u06F0');
    if (c >= U'\u0660' && c <= U'\u0669') c = U'0' + (c - U'\u0660');
  }
  return TextLayout::EncodeUtf8(s);
}

std::string TextFormat::Number(std::int64_t value, bool persianDigits, std::string_view separator) {
  // The magnitude as unsigned, so the smallest value has one too.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string grouped;
  if (separator.empty()) {
    grouped = digits;
  } else {
    for (size_t i = 0; i < digits.size(); ++i) {
      // A separator goes in where a multiple of three digits remains: 1234567 gets one with six
      // left and one with three left, giving 1,234,567. The test on i keeps 123456 from starting
      // with one.
      if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
      grouped += digits[i];
    }
  }
  std::string out = value < 0 ? "-" + grouped : grouped;
  return persianDigits ? ToPersianDigits(out) : out;
}

std::string TextFormat::Counter(std::int64_t target, std::int64_t done, bool persianDigits) {
  std::string out = fmt::format("{}/{}", done, target);
  return persianDigits ? ToPersianDigits(out) : out;
}

std::string TextFormat::Countdown(std::int64_t totalSeconds, CountdownParts parts, bool persianDigits) {
  if (totalSeconds < 0) totalSeconds = 0;
  // 90061 seconds split into 1 day, 1 hour, 1 minute and 1 second.
  std::int64_t seconds = totalSeconds % 60;
  std::int64_t minutes = totalSeconds / 60 % 60;
  std::int64_t hours = totalSeconds / 3600 % 24;
  std::int64_t days = totalSeconds / 86400;
  std::string out;
  switch (parts) {
    case CountdownParts::MinutesSeconds: out = fmt::format("{:02}:{:02}", minutes, seconds); break;
    case CountdownParts::HoursWhenAny:
      // Uses the full hour count, not the one cut at 24, so 90000 seconds read 25:00:00.
      out = totalSeconds >= 3600 ? fmt::format("{:02}:{:02}:{:02}", totalSeconds / 3600, minutes, seconds)
                                 : fmt::format("{:02}:{:02}", minutes, seconds);
      break;
    case CountdownParts::HoursMinutesSeconds: out = fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds); break;
    case CountdownParts::DaysHoursMinutesSeconds:
      out = fmt::format("{:02}:{:02}:{:02}:{:02}", days, hours, minutes, seconds);
      break;
  }
  return persianDigits ? ToPersianDigits(out) : out;
}

std::string TextFormat::WrapWords(std::string_view text, size_t maxLetters) {
  std::string out, line;
  size_t lineLetters = 0;
  const auto letters = [](std::string_view word) {
    size_t n = 0;
    for (unsigned char c : word) n += (c & 0xC0) != 0x80 ? 1 : 0;  // UTF-8 lead bytes
    return n;
  };
  size_t start = 0;
  // Equality is allowed so that the last word, even an empty one, is handled; start then becomes
  // size + 1 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find_first_of(" \n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    const size_t n = letters(word);
    // The 1 is the joining space. With a limit of 7, "one two" fits exactly (3 + 1 + 3) and
    // "three" goes to the next line. An empty line takes a word of any length.
    if (!line.empty() && lineLetters + 1 + n > maxLetters) {
      out += line + '\n';
      line.clear();
      lineLetters = 0;
    }
    // Repeated or leading spaces give empty words; skipping them leaves single spaces between
    // words.
    if (!word.empty()) {
      if (!line.empty()) {
        line += ' ';
        ++lineLetters;
      }
      line += word;
      lineLetters += n;
    }
    // Flushed even when the line is empty, so blank lines in the text are kept.
    if (end < text.size() && text[end] == '\n') {
      out += line + '\n';
      line.clear();
      lineLetters = 0;
    }
    start = end + 1;
  }
  return out + line;
}


}  // namespace engine
