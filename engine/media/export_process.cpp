#include "engine/media/export_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace bc::media {

ExportProcess::~ExportProcess() {
  // An export the player asked for is left to finish (its file appears whole or not at all);
  // only an ended child is reaped here.
  if (pid_ > 0 && !ended_) {
    int status = 0;
    waitpid(pid_, &status, WNOHANG);
  }
  if (fd_ >= 0) close(fd_);
}

bool ExportProcess::start(const std::vector<std::string>& args, std::string& error) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    error = "cannot find this program to run the export: " + ec.message();
    return false;
  }
  // Ignored here and so in the child (exec keeps ignored signals): if the game stops reading
  // the progress, the child's writes fail quietly instead of killing it mid-file.
  signal(SIGPIPE, SIG_IGN);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    error = std::string("cannot make a pipe for the export: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<std::string> argv_s{self.string()};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (rc != 0) {
    close(pipe_fds[0]);
    error = std::string("cannot start the export: ") + std::strerror(rc);
    return false;
  }
  fcntl(pipe_fds[0], F_SETFL, fcntl(pipe_fds[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  fd_ = pipe_fds[0];
  return true;
}

void ExportProcess::poll() {
  if (fd_ >= 0) {
    char buf[512];
    for (;;) {
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        const char c = buf[i];
        if (c == '\r' || c == '\n') {
          if (!partial_.empty()) last_line_ = partial_;
          long k = 0, total = 0;
          if (std::sscanf(partial_.c_str(), "export: frame %ld of %ld", &k, &total) == 2 && total > 0)
            progress_ = static_cast<float>(k) / static_cast<float>(total);
          partial_.clear();
        } else {
          partial_ += c;
        }
      }
    }
  }
  if (pid_ > 0 && !ended_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
  }
}

}  // namespace bc::media
