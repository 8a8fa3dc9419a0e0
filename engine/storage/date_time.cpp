/*
 * Converts a calendar date and time between its fields, time_t, a count of seconds since
 * 0001-01-01 and the text form MM/DD/YYYY HH:MM:SS. Only the time_t conversions involve the local
 * time zone; the seconds count is plain calendar arithmetic in which each day has 86400 seconds.
 * now() reads the system clock unless set_clock() has stored a start, and then adds the time run
 * since. parse_date_line() builds on parse_date_time(), which accepts only complete, valid dates.
 */
#include "engine/storage/date_time.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace bc {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr std::int64_t kSecondsPerDay = 86400;

// Days from 0001-01-01 to the date, in the proleptic Gregorian calendar.
std::int64_t day_number(int year, int month, int day) {
  static const sys_days kFirstDay = std::chrono::year{1} / 1 / 1;
  sys_days d = std::chrono::year{year} / month / day;
  // The first day counts as 0, so 0001-01-02 gives 1.
  return (d - kFirstDay).count();
}

std::tm to_tm(const DateTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // Minus one lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return tm;
}

// Reads exactly `width` decimal digits at `pos`.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
  if (pos + width > text.size()) return std::nullopt;
  int v = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

namespace {
// Without a start the system clock is used. The elapsed time comes from the steady clock, so
// changing the system time does not disturb a set clock.
struct SetClock {
  std::optional<DateTime> start;
  std::chrono::steady_clock::time_point since;
};
SetClock& set_clock_state() {
  static SetClock c;
  return c;
}
}  // namespace

DateTime DateTime::now() {
  const SetClock& c = set_clock_state();
  if (!c.start) return from_time_t(std::time(nullptr));
  // Cut down to whole seconds: 2.9 seconds after set_clock() the clock has advanced by 2.
  auto run = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - c.since).count();
  return from_wall_seconds(c.start->wall_seconds() + run);
}

void DateTime::set_clock(std::optional<DateTime> start) {
  // Start and reference instant are replaced together; passing nullopt returns now() to the system
  // clock.
  set_clock_state() = {start, std::chrono::steady_clock::now()};
}

DateTime DateTime::from_time_t(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  // A leap second (tm_sec 60) folds into the last regular second so the value stays valid.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)};
}

std::time_t DateTime::to_time_t() const {
  std::tm tm = to_tm(*this);
  return std::mktime(&tm);
}

bool DateTime::valid() const {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  // ok() knows month lengths and leap years: 29 February passes for 2024 and fails for 2023.
  return day >= 1 && std::chrono::year_month_day{std::chrono::year{year} / month / day}.ok();
}

std::int64_t DateTime::wall_seconds() const {
  // The day count is 64-bit, so the product does not overflow an int. 0001-01-02 00:01:05 gives
  // 86400 + 60 + 5 = 86465.
  return day_number(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::from_wall_seconds(std::int64_t s) {
  std::int64_t d = s / kSecondsPerDay;
  std::int64_t rest = s % kSecondsPerDay;
  // Division truncates toward zero, so times before the first day need a step down. For s = -1, d
  // is 0 and rest is -1; they become -1 and 86399, which is 23:59:59 of the day before.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --d;
  }
  static const sys_days kFirstDay = std::chrono::year{1} / 1 / 1;
  std::chrono::year_month_day ymd{kFirstDay + days(d)};
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(rest / 3600),
          static_cast<int>(rest / 60 % 60),
          static_cast<int>(rest % 60)};
}

std::string format_date_time(const DateTime& t) {
  std::ostringstream out;
  // The fill character stays in force, but setw covers only the next value and so is repeated for
  // each number.
  out << std::setfill('0') << std::setw(2) << t.month << '/' << std::setw(2) << t.day << '/' << std::setw(4) << t.year
      << ' ' << std::setw(2) << t.hour << ':' << std::setw(2) << t.minute << ':' << std::setw(2) << t.second;
  return out.str();
}

std::optional<DateTime> parse_date_time(std::string_view text) {
  // M M / d d / y y y y _ H H : m m : s s
  // 0 1 2 3 4 5 6 7 8 9 . 1 2 3 4 5 6 7 8
  if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  auto month = digits(text, 0, 2), day = digits(text, 3, 2), year = digits(text, 6, 4);
  auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  if (!month || !day || !year || !hour || !minute || !second) return std::nullopt;
  DateTime t{*year, *month, *day, *hour, *minute, *second};
  // Catches text of the right shape that names no real moment, such as 02/30/2024 or hour 24.
  if (!t.valid()) return std::nullopt;
  return t;
}

DateLine parse_date_line(std::string_view file_text) {
  // Without a line end the search gives npos and substr takes the whole text. Stopping at either
  // character handles both Unix and Windows line ends.
  std::string_view line = file_text.substr(0, file_text.find_first_of("\r\n"));
  DateLine result;
  // An empty file, or one whose first line is blank, returns the default result, neither Parsed
  // nor Unparsable.
  if (line.empty()) return result;
  // Only the text before the first comma is read; without a comma that is the whole line.
  std::string_view piece = line.substr(0, line.find(','));
  if (auto t = parse_date_time(piece)) {
    result.kind = DateLine::Kind::Parsed;
    result.value = *t;
  } else {
    result.kind = DateLine::Kind::Unparsable;
    // Copied into a string of its own, because the view points into the caller's text.
    result.piece = std::string(piece);
  }
  return result;
}

}  // namespace bc
