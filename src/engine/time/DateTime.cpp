/*
 * Converts between calendar fields, ISO 8601 text and a count of milliseconds since 1970 in UTC.
 * Each DateTime holds that instant in ms_, plus an offset in minutes that only shifts how it is
 * shown. Calendar reads add the offset first and then split off days; building from local fields
 * or text subtracts it. Divisions that may meet dates before 1970 go through FloorDiv.
 */
#include "engine/time/DateTime.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>

namespace engine {

namespace {

constexpr int64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts January and February to the year before, so that a leap day falls at the end of the
  // counted year.
  y -= m <= 2;
  // An era is 400 years, or 146097 days; the -399 makes the division round down for negative
  // years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 itself, era is 4
  // and doe 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same years starting in March.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far in the era, so that dividing by 365 gives the year; the
  // last term covers the era's final day.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// Plain division rounds toward zero, which would put -1 ms on day 0; this gives day -1, leaving
// 86399999 ms within that day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Needs exactly the given number of digits; pos and out change only on success.
bool ReadInt(std::string_view s, size_t& pos, int digits, int& out) {
  if (pos + digits > s.size()) return false;
  int v = 0;
  for (int i = 0; i < digits; ++i) {
    char c = s[pos + i];
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  pos += digits;
  out = v;
  return true;
}

// m must be 1 to 12, as it indexes the table.
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

DateTime DateTime::FromUnixMilliseconds(int64_t ms, int offsetMinutes, bool utc) {
  DateTime d;
  d.ms_ = ms;
  d.offset_ = utc ? 0 : offsetMinutes;
  d.utc_ = utc;
  return d;
}

// Fields are not range-checked here: hour 24 gives midnight of the next day. Parse does its own
// checks before calling.
DateTime DateTime::Utc(int year, int month, int day, int hour, int minute, int second) {
  int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  int64_t ms = days * kMsPerDay + (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * 1000;
  return FromUnixMilliseconds(ms);
}

DateTime DateTime::Local(int offsetMinutes, int year, int month, int day, int hour, int minute, int second) {
  DateTime u = Utc(year, month, day, hour, minute, second);
  // 10:00 at an offset of 120 minutes is the instant 08:00 UTC.
  return FromUnixMilliseconds(u.ms_ - static_cast<int64_t>(offsetMinutes) * 60'000, offsetMinutes, false);
}

int64_t DateTime::unixSeconds() const { return FloorDiv(ms_, 1000); }

CivilTime DateTime::civil() const {
  int64_t shown = ms_ + static_cast<int64_t>(offset_) * 60'000;
  int64_t days = FloorDiv(shown, kMsPerDay);
  int64_t inDay = shown - days * kMsPerDay;
  CivilTime c;
  CivilFromDays(days, c.year, c.month, c.day);
  c.hour = static_cast<int>(inDay / 3'600'000);
  c.minute = static_cast<int>(inDay / 60'000 % 60);
  c.second = static_cast<int>(inDay / 1000 % 60);
  c.millisecond = static_cast<int>(inDay % 1000);
  return c;
}

// 0 is Sunday. The +11 adds the Thursday 4 and a 7 that keeps negative remainders positive: day -1
// gives 10 % 7 = 3, a Wednesday.
int DateTime::dayOfWeek() const {
  int64_t shown = ms_ + static_cast<int64_t>(offset_) * 60'000;
  int64_t days = FloorDiv(shown, kMsPerDay);
  // 1970-01-01 was a Thursday (4).
  return static_cast<int>(((days % 7) + 11) % 7);
}

int64_t DateTime::dayNumber() const { return FloorDiv(ms_ + static_cast<int64_t>(offset_) * 60'000, kMsPerDay); }

// Midnight of the shown day, not of the UTC day: 00:30 on 1 January at +02:00 becomes 00:00 at
// +02:00, which is 22:00 UTC on 31 December.
DateTime DateTime::date() const {
  int64_t off = static_cast<int64_t>(offset_) * 60'000;
  int64_t days = FloorDiv(ms_ + off, kMsPerDay);
  return FromUnixMilliseconds(days * kMsPerDay - off, offset_, utc_);
}

DateTime DateTime::AddSeconds(double s) const {
  return AddMilliseconds(static_cast<int64_t>(std::llround(s * 1000.0)));
}

std::string DateTime::ToIso8601() const {
  CivilTime c = civil();
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", c.year, c.month, c.day, c.hour, c.minute,
                                c.second);
  if (c.millisecond != 0) out += fmt::format(".{:03}", c.millisecond);
  // A value that is not flagged UTC prints its offset even when that is zero, as +00:00.
  if (utc_) {
    out += 'Z';
  } else {
    int off = offset_;
    char sign = off < 0 ? '-' : '+';
    off = std::abs(off);
    out += fmt::format("{}{:02}:{:02}", sign, off / 60, off % 60);
  }
  return out;
}

// Accepts a date alone, read as midnight, or a date with a time; without a zone the text counts as
// UTC.
std::optional<DateTime> DateTime::Parse(std::string_view s) {
  size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  if (!ReadInt(s, pos, 4, y) || pos >= s.size() || s[pos++] != '-') return std::nullopt;
  if (!ReadInt(s, pos, 2, mo) || pos >= s.size() || s[pos++] != '-') return std::nullopt;
  if (!ReadInt(s, pos, 2, d)) return std::nullopt;
  // The month is checked first, since DaysInMonth relies on it.
  if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return std::nullopt;
  bool utc = true;
  int offset = 0;
  if (pos < s.size()) {
    if (s[pos] != 'T' && s[pos] != ' ') return std::nullopt;
    ++pos;
    if (!ReadInt(s, pos, 2, h) || pos >= s.size() || s[pos++] != ':') return std::nullopt;
    if (!ReadInt(s, pos, 2, mi)) return std::nullopt;
    if (pos < s.size() && s[pos] == ':') {
      ++pos;
      if (!ReadInt(s, pos, 2, sec)) return std::nullopt;
    }
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      // Any number of fraction digits; keep milliseconds.
      int digits = 0;
      int value = 0;
      while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
        // Digits after the third are read but dropped, not rounded: .1239 gives 123, and .5 is
        // padded to 500 below.
        if (digits < 3) value = value * 10 + (s[pos] - '0');
        ++digits;
        ++pos;
      }
      if (digits == 0) return std::nullopt;
      for (int i = digits; i < 3; ++i) value *= 10;
      ms = value;
    }
    if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
    if (pos < s.size()) {
      if (s[pos] == 'Z') {
        ++pos;
      } else if (s[pos] == '+' || s[pos] == '-') {
        int sign = s[pos] == '-' ? -1 : 1;
        ++pos;
        int oh, om = 0;
        if (!ReadInt(s, pos, 2, oh)) return std::nullopt;
        // The colon is optional and so are the minutes: +02:00, +0200 and +02 all give 120.
        if (pos < s.size() && s[pos] == ':') ++pos;
        if (pos < s.size() && !ReadInt(s, pos, 2, om)) return std::nullopt;
        if (oh > 18 || om > 59) return std::nullopt;
        offset = sign * (oh * 60 + om);
        utc = false;
      } else {
        return std::nullopt;
      }
    }
    if (pos != s.size()) return std::nullopt;
  }
  DateTime u = Utc(y, mo, d, h, mi, sec);
  // u treats the written time as UTC, so the offset comes off: 01:00 at +02:00 is 23:00 UTC the
  // day before.
  int64_t instant = u.ms_ + ms - static_cast<int64_t>(offset) * 60'000;
  return FromUnixMilliseconds(instant, offset, utc);
}

}  // namespace engine
