#pragma once
// Dates and times as the game stores and compares them: an instant in milliseconds since the
// Unix epoch, plus the offset from UTC in which it is shown (0 for UTC dates). Stored as
// ISO 8601 texts ("2026-12-27T15:14:18Z", "2026-12-27T18:44:18+03:30"), whatever the locale.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct CivilTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class DateTime {
 public:
  constexpr DateTime() = default;

  static DateTime FromUnixMilliseconds(int64_t ms, int offsetMinutes = 0, bool utc = true);
  static DateTime FromUnixSeconds(int64_t s) { return FromUnixMilliseconds(s * 1000); }
  // A UTC instant from calendar fields read as UTC.
  static DateTime Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // A local time from calendar fields read in the given offset.
  static DateTime Local(int offsetMinutes, int year, int month, int day, int hour = 0, int minute = 0,
                        int second = 0);

  int64_t unixMilliseconds() const { return ms_; }
  int64_t unixSeconds() const;
  int offsetMinutes() const { return offset_; }
  bool isUtc() const { return utc_; }

  // Calendar fields as shown in this date's own offset.
  CivilTime civil() const;
  int year() const { return civil().year; }
  int month() const { return civil().month; }
  int day() const { return civil().day; }
  int hour() const { return civil().hour; }
  int minute() const { return civil().minute; }
  int second() const { return civil().second; }
  // 0 = Sunday .. 6 = Saturday, in this date's own offset.
  int dayOfWeek() const;
  // Midnight of the same calendar day, in this date's own offset.
  DateTime date() const;
  // The calendar day as shown in this date's own offset, counted from 1970-01-01 (day 0).
  int64_t dayNumber() const;
  // Whole calendar days from `earlier`'s day to `later`'s, each read in its own offset: a day of
  // 23 or 25 hours (a daylight-saving change between them) is still one day.
  static int64_t CalendarDaysBetween(const DateTime& earlier, const DateTime& later) {
    return later.dayNumber() - earlier.dayNumber();
  }

  DateTime ToUtc() const { return FromUnixMilliseconds(ms_, 0, true); }
  DateTime ToOffset(int offsetMinutes) const { return FromUnixMilliseconds(ms_, offsetMinutes, false); }

  DateTime AddMilliseconds(int64_t ms) const { return FromUnixMilliseconds(ms_ + ms, offset_, utc_); }
  DateTime AddSeconds(double s) const;
  DateTime AddMinutes(double m) const { return AddSeconds(m * 60.0); }
  DateTime AddHours(double h) const { return AddSeconds(h * 3600.0); }
  DateTime AddDays(double d) const { return AddSeconds(d * 86400.0); }

  // Seconds from `earlier` to this instant (negative when `earlier` is later).
  double SecondsSince(const DateTime& earlier) const { return static_cast<double>(ms_ - earlier.ms_) / 1000.0; }

  // ISO 8601 with 'Z' for UTC dates and the offset for local ones; milliseconds only when not 0.
  std::string ToIso8601() const;
  // Reads what ToIso8601 writes, and also a date alone ("2026-12-27") or a text without a zone,
  // which is read as UTC. Returns nothing for a malformed text.
  static std::optional<DateTime> Parse(std::string_view text);

  friend bool operator==(const DateTime& a, const DateTime& b) { return a.ms_ == b.ms_; }
  friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) { return a.ms_ <=> b.ms_; }

 private:
  int64_t ms_ = 0;
  int offset_ = 0;
  bool utc_ = true;
};

}  // namespace engine
