#pragma once
// Runs a video export in a child process of this same program (so the game keeps running and
// drawing while it encodes) and follows its progress line ("export: frame K of N (P%)").
// Dropping it does not stop the child: the export still finishes.
#include <string>
#include <vector>

namespace bc::media {

class ExportProcess {
 public:
  ExportProcess() = default;
  ~ExportProcess();
  ExportProcess(const ExportProcess&) = delete;
  ExportProcess& operator=(const ExportProcess&) = delete;

  /// Starts this program with args (no shell); false with error when it cannot be started.
  bool start(const std::vector<std::string>& args, std::string& error);
  /// Reads what the child printed and whether it ended. Call once a frame.
  void poll();
  [[nodiscard]] bool running() const { return pid_ > 0 && !ended_; }
  [[nodiscard]] bool ended() const { return ended_; }
  [[nodiscard]] int exit_code() const { return exit_code_; }
  /// 0..1 from the last progress line.
  [[nodiscard]] float progress() const { return progress_; }
  /// The child's last complete line of output.
  [[nodiscard]] const std::string& last_line() const { return last_line_; }

 private:
  int pid_ = -1;
  int fd_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
  float progress_ = 0;
  std::string partial_, last_line_;
};

}  // namespace bc::media
