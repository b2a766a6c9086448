/*
 * Checks dates, their ISO 8601 text, the replaceable clock and the seeded random source against
 * values worked out beforehand. A DateTime is an instant with an offset in minutes: equality and
 * SecondsSince go by the instant, while the calendar fields and CalendarDaysBetween go by the date
 * as read in its own offset. ScopedManualClock stands in for the global clock during its scope,
 * and both Advance and engine frames move it, so the clock tests read the time back through
 * Clock::Get().
 */
#include "engine/time/Clock.h"
#include "engine/time/DateTime.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(DateTime, Iso8601RoundTripsUtcAndLocal) {
  struct Case {
    DateTime date;
    const char* text;
  };
  // An offset of 210 minutes is +03:30, so 18:44:18 local is 15:14:18 UTC. The last row lies 750
  // ms before 1970, where rounding toward zero would put the fraction in the wrong second.
  const Case cases[] = {
      {DateTime::Utc(2026, 12, 27, 15, 14, 18), "2026-12-27T15:14:18Z"},
      {DateTime::Local(210, 2026, 12, 27, 18, 44, 18), "2026-12-27T18:44:18+03:30"},
      {DateTime::Local(-300, 2024, 2, 29, 23, 59, 59), "2024-02-29T23:59:59-05:00"},
      {DateTime::Utc(1969, 12, 31, 23, 59, 59).AddMilliseconds(250), "1969-12-31T23:59:59.250Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.date.ToIso8601(), c.text);
    auto back = DateTime::Parse(c.text);
    ASSERT_TRUE(back.has_value()) << c.text;
    EXPECT_EQ(*back, c.date);
    // Equality ignores the offset, so a parse that lost it would pass the line above.
    EXPECT_EQ(back->offsetMinutes(), c.date.offsetMinutes());
    EXPECT_EQ(back->ToIso8601(), c.text);
  }
  // The same instant in two offsets is one instant.
  EXPECT_EQ(DateTime::Utc(2026, 12, 27, 15, 14, 18), DateTime::Local(210, 2026, 12, 27, 18, 44, 18));
}

TEST(DateTime, RejectsMalformedTexts) {
  // 2026-02-30 has a valid month and a day below 32; rejecting it takes a check of the day against
  // its month.
  for (const char* bad : {"", "2026", "2026-13-01", "2026-02-30", "2026-01-01T25:00:00Z", "2026-01-01T10:00:00Q",
                          "2026-01-01T10:00:00Zjunk", "yesterday"})
    EXPECT_FALSE(DateTime::Parse(bad).has_value()) << bad;
  EXPECT_TRUE(DateTime::Parse("2026-01-01").has_value());
}

TEST(DateTime, CalendarFieldsInOwnOffset) {
  DateTime local = DateTime::Local(210, 2026, 1, 1, 1, 0, 0);  // 2025-12-31 21:30 UTC
  EXPECT_EQ(local.day(), 1);
  EXPECT_EQ(local.ToUtc().day(), 31);
  // date() cuts the time off in the value's own offset: 01:00 on 1 January becomes 00:00 that day,
  // not the UTC midnight.
  EXPECT_EQ(local.date().hour(), 0);
  EXPECT_EQ(local.date().day(), 1);
  EXPECT_EQ(DateTime::Utc(2026, 12, 27).dayOfWeek(), 0);  // a Sunday
  EXPECT_DOUBLE_EQ(DateTime::Utc(2026, 1, 2).SecondsSince(DateTime::Utc(2026, 1, 1)), 86400.0);
}

TEST(DateTime, CalendarDaysCountDaysNotHours) {
  struct Case {
    const char* name;
    DateTime earlier, later;
    int64_t days;
  };
  // Midnights a daylight-saving change apart: 23 and 25 hours are one day; 23:59 to 00:01 is one.
  for (const Case& c : {Case{"spring forward", DateTime::Local(210, 2026, 3, 21), DateTime::Local(270, 2026, 3, 22), 1},
                        Case{"fall back", DateTime::Local(270, 2026, 9, 21), DateTime::Local(210, 2026, 9, 22), 1},
                        Case{"just after midnight", DateTime::Local(210, 2026, 5, 1, 23, 59), DateTime::Local(210, 2026, 5, 2, 0, 1), 1},
                        Case{"same day", DateTime::Local(210, 2026, 5, 1, 0, 0), DateTime::Local(210, 2026, 5, 1, 23, 59), 0},
                        Case{"backwards", DateTime::Utc(2026, 5, 3), DateTime::Utc(2026, 5, 1), -2},
                        Case{"before 1970", DateTime::Utc(1969, 12, 31, 23), DateTime::Utc(1970, 1, 1, 1), 1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DateTime::CalendarDaysBetween(c.earlier, c.later), c.days);
  }
  // Midnight at +03:30 is 20:30 UTC and at +04:30 it is 19:30 UTC, so these two are 23 hours
  // apart.
  EXPECT_LT(DateTime::Local(270, 2026, 3, 22).SecondsSince(DateTime::Local(210, 2026, 3, 21)), 86400.0);
}

TEST(Clock, ManualClockIsInstalledAndAdvances) {
  {
    ScopedManualClock clock(DateTime::Utc(2026, 5, 1), 210);
    EXPECT_EQ(Clock::Get().UtcNow(), DateTime::Utc(2026, 5, 1));
    EXPECT_EQ(Clock::Get().LocalNow().offsetMinutes(), 210);
    clock->Advance(90);
    EXPECT_EQ(Clock::Get().UtcNow(), DateTime::Utc(2026, 5, 1, 0, 1, 30));
    EXPECT_DOUBLE_EQ(Clock::Get().MonotonicSeconds(), 90.0);
  }
  // Leaving the scope has put the system clock back.
  EXPECT_NE(dynamic_cast<SystemClock*>(&Clock::Get()), nullptr);
}

// Half an hour of frames: the date keeps up with the frame time to the millisecond, both when
// the clock is advanced by hand and when the engine's frames advance it.
TEST(Clock, ManualClockKeepsTheFractionsOfAMillisecond) {
  ScopedManualClock clock(DateTime::Utc(2026, 5, 1));
  const DateTime start = Clock::Get().UtcNow();
  // These are 108000 steps. Rounding each to 17 ms would give 1836 s instead of 1800.
  for (int frame = 0; frame < 30 * 60 * 60; ++frame) clock->Advance(1.0 / 60.0);
  EXPECT_NEAR(Clock::Get().UtcNow().SecondsSince(start), 1800.0, 0.001);
  EXPECT_NEAR(Clock::Get().MonotonicSeconds(), 1800.0, 1e-6);

  // Each advance below a millisecond still counts.
  clock->SetUtcNow(start);
  // Ten times 0.4 ms is 4 ms; rounded one by one they would add up to nothing.
  for (int i = 0; i < 10; ++i) clock->Advance(0.0004);
  EXPECT_EQ(Clock::Get().UtcNow(), start.AddMilliseconds(4));

  Engine engine;
  clock->SetUtcNow(start);
  // 1.0f / 60.0f is not exactly a 60th, so the date is compared with the engine's own sum of frame
  // times and not with 1800.
  const double before = engine.time().unscaledTime;
  for (int frame = 0; frame < 30 * 60 * 60; ++frame) engine.Step(1.0f / 60.0f);
  EXPECT_NEAR(Clock::Get().UtcNow().SecondsSince(start), engine.time().unscaledTime - before, 0.002);
}

TEST(Random, SeededSourceRepeatsAndStaysInRange) {
  Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    int v = a.Range(3, 9);
    EXPECT_EQ(v, b.Range(3, 9));
    EXPECT_GE(v, 3);
    // The integer range leaves out its upper bound; the float range below may reach it.
    EXPECT_LT(v, 9);
    float f = a.Range(-1.0f, 1.0f);
    // Keeps b in step with a: without this draw the next integers would differ.
    b.Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  // An empty range gives its lower bound.
  EXPECT_EQ(a.Range(5, 5), 5);
}
