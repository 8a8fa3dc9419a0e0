#pragma once
// A local wall-clock date and time to the second, and its one text form.
//
// The text form is fixed, whatever the machine's language: "MM/dd/yyyy HH:mm:ss" with a
// 24-hour clock, e.g. "12/22/2026 18:45:07". A file written on one machine reads back on any.
#include <chrono>
#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace bc {

struct DateTime {
  int year = 1;    // 1..9999
  int month = 1;   // 1..12
  int day = 1;     // 1..days in the month
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59

  /// The earliest value: 0001-01-01 00:00:00.
  [[nodiscard]] static constexpr DateTime earliest() { return {}; }
  /// The local date and time now: the machine's, or the set clock's (set_clock).
  [[nodiscard]] static DateTime now();
  /// From now on, now() starts at `start` and runs on with the wall clock; nullopt goes back
  /// to the machine's clock. For testers and tests (the command line's --now).
  static void set_clock(std::optional<DateTime> start);
  /// The local calendar date and time of an instant.
  [[nodiscard]] static DateTime from_time_t(std::time_t t);
  /// The instant this local date and time names (the local zone's rules, daylight saving
  /// decided by the zone). Years before 1900 still convert on 64-bit time_t.
  [[nodiscard]] std::time_t to_time_t() const;

  /// True when every field is in range and the day exists in its month.
  [[nodiscard]] bool valid() const;

  /// Seconds on the wall clock from 0001-01-01 00:00:00, ignoring daylight saving shifts:
  /// the difference of two values is the wall-clock time between them.
  [[nodiscard]] std::int64_t wall_seconds() const;
  /// The value wall_seconds() seconds after 0001-01-01 00:00:00.
  [[nodiscard]] static DateTime from_wall_seconds(std::int64_t s);

  /// Chronological order (the fields compare in order year .. second).
  friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;
};

/// Wall-clock time from b to a (negative when a is earlier).
[[nodiscard]] inline std::chrono::seconds operator-(const DateTime& a, const DateTime& b) {
  return std::chrono::seconds(a.wall_seconds() - b.wall_seconds());
}

/// "MM/dd/yyyy HH:mm:ss".
[[nodiscard]] std::string format_date_time(const DateTime& t);

/// Parses exactly "MM/dd/yyyy HH:mm:ss" (two-digit fields, four-digit year, nothing around
/// it); nullopt for any other text or a date that does not exist.
[[nodiscard]] std::optional<DateTime> parse_date_time(std::string_view text);

/// What a date file's text holds: its first line, cut at the first comma.
struct DateLine {
  enum class Kind {
    Empty,       // no first line, or an empty one
    Parsed,      // `value` holds the date-time
    Unparsable,  // `piece` holds the text that did not parse
  };
  Kind kind = Kind::Empty;
  DateTime value;
  std::string piece;
};

/// Reads a date file's whole text: the first line (without its line end), split at every
/// comma, the first piece parsed with parse_date_time.
[[nodiscard]] DateLine parse_date_line(std::string_view file_text);

}  // namespace bc
