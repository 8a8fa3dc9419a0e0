#pragma once
// The game's log: plain lines and error lines, to stderr and (once opened) to a file.
// Error lines are also kept in memory so the headless report can list them.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace bc::log {

void write_line(std::string_view line, bool is_error);

/// Opens (appends to) the log file; lines written before this only reach stderr.
void open_file(const std::string& path);
void close_file();

/// Every error line since start (or since clear_errors), oldest first.
[[nodiscard]] const std::vector<std::string>& errors();
void clear_errors();

/// The latest lines of both kinds (at most a few hundred), oldest first, without the "ERROR: "
/// prefix. For tests and the report.
[[nodiscard]] std::vector<std::string> recent();
void clear_recent();

/// When false, plain lines are not echoed to stderr (error lines always are). For tests.
void set_echo(bool echo);

template <class... Args>
std::string concat(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}

/// An ordinary line: log::info("Loaded ", name, " in ", ms, " ms").
template <class... Args>
void info(const Args&... args) {
  write_line(concat(args...), false);
}

/// An error line: says what was expected and where.
template <class... Args>
void error(const Args&... args) {
  write_line(concat(args...), true);
}

}  // namespace bc::log
