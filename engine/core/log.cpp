/*
 * Sends each line to memory, to stderr unless it is a plain line with echo off, and to the file
 * when one is open. write_line() counts the bytes it writes and calls rotate() once the file
 * reaches its size limit. open_file() starts that count from the size on disk, so the limit also
 * covers lines from earlier runs.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace bc::log {
namespace {
// Past this size the log moves to "<name>.1" (replacing the older copy) and starts again.
constexpr std::uintmax_t kRotateBytes = 1024 * 1024;

struct LogState {
  std::mutex mutex;  // service notifications log from worker threads
  std::ofstream file;
  std::string path;
  std::uintmax_t bytes = 0;
  std::vector<std::string> errors;
  std::deque<std::string> recent;
  bool echo = true;
};
LogState& state() {
  static LogState s;
  return s;
}

void rotate(LogState& s) {
  s.file.close();
  std::error_code ec;
  std::filesystem::rename(s.path, s.path + ".1", ec);
  s.bytes = 0;
  // When the rename failed the old lines are still there, so the file is appended to instead of
  // emptied.
  s.file.open(s.path, ec ? std::ios::app : std::ios::trunc);
}
}  // namespace

void write_line(std::string_view line, bool is_error) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (is_error) s.errors.emplace_back(line);
  constexpr std::size_t kRecentLines = 400;
  s.recent.emplace_back(line);
  if (s.recent.size() > kRecentLines) s.recent.pop_front();
  if (is_error || s.echo) {
    std::fprintf(stderr, "%s%.*s\n", is_error ? "ERROR: " : "", static_cast<int>(line.size()), line.data());
  }
  if (s.file.is_open()) {
    s.file << (is_error ? "ERROR: " : "") << line << '\n';
    s.file.flush();
    // "ERROR: " is 7 characters and the newline 1.
    s.bytes += line.size() + (is_error ? 8 : 1);
    if (s.bytes >= kRotateBytes) rotate(s);
  }
}

void open_file(const std::string& path) {
  LogState& s = state();
  s.file.close();
  s.path = path;
  std::error_code ec;
  s.bytes = std::filesystem::file_size(path, ec);
  // file_size gives the largest value on failure, which would make a file that does not exist yet
  // look full.
  if (ec) s.bytes = 0;
  if (s.bytes >= kRotateBytes) {
    rotate(s);
    return;
  }
  s.file.open(path, std::ios::app);
  // No file is open here, so this line reaches only stderr and the lists in memory.
  if (!s.file) write_line("log: cannot open log file " + path, true);
}

void close_file() { state().file.close(); }
const std::vector<std::string>& errors() { return state().errors; }
void clear_errors() {
  std::lock_guard lock(state().mutex);
  state().errors.clear();
}
std::vector<std::string> recent() {
  std::lock_guard lock(state().mutex);
  return {state().recent.begin(), state().recent.end()};
}
void clear_recent() {
  std::lock_guard lock(state().mutex);
  state().recent.clear();
}
void set_echo(bool echo) { state().echo = echo; }

}  // namespace bc::log
