/*
 * Checks DateTime, a calendar value of year, month, day, hour, minute and second that stores no
 * zone. Text passes through format_date_time and parse_date_time, and parse_date_line applies the
 * same form to the start of a longer text. Differences use wall seconds counted from earliest(),
 * while from_time_t, to_time_t and now depend on the process's TZ setting, which WithZone changes
 * for one scope.
 */
#include "engine/storage/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace bc {
namespace {

// Each value is formatted and parsed back, so both directions must agree on zero padding: year 987
// is written 0987 and hour 9 is written 09.
TEST(DateTime, FormatsMonthDayYearWith24HourClock) {
  struct Case {
    DateTime t;
    const char* text;
  } cases[] = {
      {{2026, 12, 22, 18, 45, 7}, "12/22/2026 18:45:07"}, {DateTime::earliest(), "01/01/0001 00:00:00"},
      {{2024, 2, 29, 0, 0, 0}, "02/29/2024 00:00:00"},    {{9999, 12, 31, 23, 59, 59}, "12/31/9999 23:59:59"},
      {{987, 7, 4, 9, 5, 1}, "07/04/0987 09:05:01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_date_time(c.t), c.text);
    auto back = parse_date_time(c.text);
    ASSERT_TRUE(back.has_value()) << c.text;
    EXPECT_EQ(*back, c.t) << c.text;
  }
}

// Digit counts and separators are fixed, and days follow the calendar: 02/29/2023 fails because
// 2023 is no leap year. The text with +2 has the right length, so a parser that reads signed
// numbers would let it through.
TEST(DateTime, ParseRejectsEveryOtherForm) {
  const char* bad[] = {
      "",
      "12/22/2026",
      "12/22/2026 18:45:07 ",
      " 12/22/2026 18:45:07",
      "2026-12-22 18:45:07",
      "22.12.2026 18:45:07",
      "12/22/2026 6:45:07 PM",
      "1/2/2026 18:45:07",
      "12/22/2026T18:45:07",
      "12/22/26 18:45:07",
      "13/01/2026 00:00:00",
      "00/10/2026 00:00:00",
      "02/29/2023 00:00:00",
      "04/31/2026 00:00:00",
      "12/00/2026 00:00:00",
      "12/22/0000 00:00:00",
      "12/22/2026 24:00:00",
      "12/22/2026 18:60:07",
      "12/22/2026 18:45:60",
      "+2/22/2026 18:45:07",
      "12/22/2026 18:45:0x",
  };
  for (const char* text : bad) EXPECT_FALSE(parse_date_time(text).has_value()) << '"' << text << '"';
}

// An empty first line gives Empty even when a date follows on the second. A line starting with a
// comma is not empty, so it gives Unparsable with an empty piece.
TEST(DateTime, DateLineTakesTheFirstLineUpToTheFirstComma) {
  using K = DateLine::Kind;
  const DateTime t{2026, 12, 22, 18, 45, 7};
  struct Case {
    std::string text;
    K kind;
    std::string piece;
  } cases[] = {
      {"12/22/2026 18:45:07", K::Parsed, ""},
      {"12/22/2026 18:45:07,some,more text", K::Parsed, ""},
      {"12/22/2026 18:45:07\r\nsecond line", K::Parsed, ""},
      {"12/22/2026 18:45:07\n", K::Parsed, ""},
      {"", K::Empty, ""},
      {"\n12/22/2026 18:45:07", K::Empty, ""},
      {"\r\n", K::Empty, ""},
      {"garbage", K::Unparsable, "garbage"},
      {"garbage,12/22/2026 18:45:07", K::Unparsable, "garbage"},
      {",12/22/2026 18:45:07", K::Unparsable, ""},
      {"22.12.2026 18:45:07", K::Unparsable, "22.12.2026 18:45:07"},
  };
  for (const Case& c : cases) {
    DateLine line = parse_date_line(c.text);
    EXPECT_EQ(line.kind, c.kind) << '"' << c.text << '"';
    if (c.kind == K::Parsed) {
      EXPECT_EQ(line.value, t) << c.text;
    }
    if (c.kind == K::Unparsable) {
      EXPECT_EQ(line.piece, c.piece) << c.text;
    }
  }
}

TEST(DateTime, OrdersChronologically) {
  const DateTime a{2026, 1, 31, 23, 59, 59};
  const DateTime b{2026, 2, 1, 0, 0, 0};
  EXPECT_LT(a, b);
  EXPECT_LT(DateTime::earliest(), a);
  EXPECT_LT((DateTime{2025, 12, 31, 23, 0, 0}), (DateTime{2026, 1, 1, 0, 0, 0}));
  EXPECT_EQ(a, (DateTime{2026, 1, 31, 23, 59, 59}));
  EXPECT_NE(a, b);
}

// The result is later minus earlier and keeps its sign: 2000 has 366 days, hence -366 * 86400. May
// 1 12:30 to May 3 10:00 is one day, 21 hours and 30 minutes, or 163800 seconds.
TEST(DateTime, DifferenceIsWallClockTime) {
  struct Case {
    DateTime later, earlier;
    long long seconds;
  } cases[] = {
      {{2024, 3, 1, 0, 0, 0}, {2024, 2, 28, 0, 0, 0}, 2 * 86400},  // leap year
      {{2023, 3, 1, 0, 0, 0}, {2023, 2, 28, 0, 0, 0}, 86400},
      {{2026, 1, 1, 0, 0, 0}, {2025, 12, 31, 23, 59, 59}, 1},
      {{2026, 5, 3, 10, 0, 0}, {2026, 5, 1, 12, 30, 0}, 86400 + 21 * 3600 + 1800},
      {{1, 1, 2, 0, 0, 0}, DateTime::earliest(), 86400},
      {{2000, 1, 1, 0, 0, 0}, {2001, 1, 1, 0, 0, 0}, -366 * 86400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((c.later - c.earlier).count(), c.seconds) << format_date_time(c.later);
    EXPECT_EQ(DateTime::from_wall_seconds(c.later.wall_seconds()), c.later);
    EXPECT_EQ(DateTime::from_wall_seconds(c.earlier.wall_seconds()), c.earlier);
  }
  EXPECT_EQ(DateTime::earliest().wall_seconds(), 0);
}

// Runs with TZ set to a POSIX zone, then puts the machine's zone back.
class WithZone {
 public:
  explicit WithZone(const char* tz) {
    // The text getenv returns may change once setenv runs, so it is copied first. old_ stays empty
    // when TZ was not set, and the destructor then unsets it again.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~WithZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// POSIX zones count hours west of UTC as positive: XYZ-2 is two hours ahead, so instant 0 reads
// 02:00, and XYZ+5 reads 19:00 on the day before.
TEST(DateTime, ConvertsInstantsThroughTheLocalZone) {
  struct Case {
    const char* tz;
    std::time_t t;
    DateTime local;
  } cases[] = {
      {"UTC0", 0, {1970, 1, 1, 0, 0, 0}},
      {"XYZ-2", 0, {1970, 1, 1, 2, 0, 0}},
      {"XYZ+5", 0, {1969, 12, 31, 19, 0, 0}},
      {"UTC0", 1798051507, {2026, 12, 23, 18, 45, 7}},
  };
  for (const Case& c : cases) {
    WithZone zone(c.tz);
    EXPECT_EQ(DateTime::from_time_t(c.t), c.local) << c.tz << " " << c.t;
    EXPECT_EQ(c.local.to_time_t(), c.t) << c.tz << " " << c.t;
  }
}

TEST(DateTime, NowIsTheLocalClock) {
  // Reading the clock on both sides lets a second tick over during the test without failing it.
  std::time_t before = std::time(nullptr);
  DateTime now = DateTime::now();
  std::time_t after = std::time(nullptr);
  EXPECT_TRUE(now.valid());
  EXPECT_LE(DateTime::from_time_t(before), now);
  EXPECT_LE(now, DateTime::from_time_t(after));
}

TEST(DateTime, ValidChecksEveryField) {
  EXPECT_TRUE(DateTime::earliest().valid());
  EXPECT_TRUE((DateTime{2024, 2, 29, 23, 59, 59}).valid());
  // These lie just outside a limit, such as year 0 or 10000, hour -1 and second 60.
  const DateTime bad[] = {
      {0, 1, 1, 0, 0, 0},    {10000, 1, 1, 0, 0, 0}, {2023, 2, 29, 0, 0, 0}, {2023, 13, 1, 0, 0, 0},
      {2023, 1, 0, 0, 0, 0}, {2023, 1, 1, -1, 0, 0}, {2023, 1, 1, 0, 60, 0}, {2023, 1, 1, 0, 0, 60},
  };
  for (const DateTime& t : bad) EXPECT_FALSE(t.valid()) << format_date_time(t);
}

}  // namespace
}  // namespace bc
