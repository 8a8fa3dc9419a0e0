/*
 * Checks an address, then hands it to the installed opener or, when there is none, to a spawned
 * xdg-open process.
 */
#include "engine/net/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/net/http.h"

extern char** environ;

namespace bc::net {
namespace {

std::function<bool(const std::string&)>& opener() {
  static std::function<bool(const std::string&)> f;
  return f;
}

bool spawn_xdg_open(const std::string& url) {
  pid_t pid = 0;
  std::string prog = "xdg-open";
  char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
  // The error number is the return value itself, zero on success. Success means the process
  // started, not that a page opened: its exit status is not read.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    log::error("net: cannot start xdg-open to open ", url);
    return false;
  }
  // Reap it in the background so the frame loop does not wait for the browser.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace

bool open_url(std::string_view url) {
  std::string u(url);
  if (!is_web_url(u)) {
    log::error("net: refused to open \"", u, "\": only http and https addresses are opened");
    return false;
  }
  if (opener()) return opener()(u);
  return spawn_xdg_open(u);
}

// An empty function tests false in open_url, which then falls back to xdg-open.
void set_url_opener(std::function<bool(const std::string&)> f) { opener() = std::move(f); }

}  // namespace bc::net
