/*
 * Finds the game's data folder and reads, replaces and locks files in it using POSIX calls. path()
 * feeds the override and the environment into resolve(), and ensure() also creates the result.
 * write_file_atomic() does its work on a temporary file that takes the real name only when
 * complete, while read_file() returns whole contents. The override and the lock descriptor are
 * process-wide state, so an override has to be set before the folder is looked up.
 */
#include "engine/storage/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"

namespace bc::data_folder {
namespace {

constexpr const char* kFolderName = "bonecrash";

std::filesystem::path& override_dir() {
  static std::filesystem::path dir;
  return dir;
}

// An unset variable and an empty one look the same to callers.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Falls back to the user database when HOME is unset or empty, and gives an empty string when that
// has no entry either.
std::string home_dir() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

std::string errno_text(int err) { return std::strerror(err); }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than offered: if 4096 of 10000 go out, the loop goes on with the
    // remaining 5904. A call interrupted by a signal is simply repeated.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself durable; a folder that cannot be synced is no reason to fail.
void sync_dir(const std::filesystem::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::filesystem::path temp_name_for(const std::filesystem::path& file) {
  static std::atomic<unsigned> counter{0};
  // For services.json in process 4211 the first name is ".services.json.tmp-4211-0". The process
  // id keeps two processes apart and the atomic counter two threads. It sits beside the target
  // because rename cannot cross file systems.
  std::string name = log::concat(".", file.filename().string(), ".tmp-", ::getpid(), "-", counter++);
  return file.parent_path() / name;
}

}  // namespace

void set_override(std::filesystem::path dir) { override_dir() = std::move(dir); }

std::filesystem::path resolve(const std::filesystem::path& override_dir, std::string_view xdg_data_home,
                              std::string_view home) {
  // The override is taken as it is, without the game's folder name added.
  if (!override_dir.empty()) return override_dir;
  std::filesystem::path xdg(xdg_data_home);
  if (!xdg.empty() && xdg.is_absolute()) return xdg / kFolderName;
  return std::filesystem::path(home) / ".local" / "share" / kFolderName;
}

std::filesystem::path path() { return resolve(override_dir(), env("XDG_DATA_HOME"), home_dir()); }

bool ensure_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    log::error("data folder: cannot create folder ", dir.string(), ": ",
               ec ? ec.message() : std::string("a file stands in its place"));
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> ensure() {
  std::filesystem::path dir = path();
  if (!ensure_dir(dir)) return std::nullopt;
  return dir;
}

bool write_file_atomic(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path dir = file.parent_path();
  // A bare file name has an empty parent, which means the current folder.
  if (dir.empty()) dir = ".";
  if (!ensure_dir(dir)) return false;

  std::filesystem::path temp = temp_name_for(file);
  // O_EXCL makes this fail if the name already exists, so a leftover temporary is never written
  // into.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    log::error("data folder: cannot create ", temp.string(), " to write ", file.string(), ": ", errno_text(errno));
    return false;
  }
  // Names the first step that failed; null means all went well so far, and later steps depend on
  // that.
  const char* step = nullptr;
  if (!write_all(fd, bytes))
    step = "write";
  else if (::fsync(fd) != 0)
    step = "sync";
  // Saved now because close may change errno. The value matters only when step is set.
  int err = errno;
  // The descriptor is closed on every path, but a close error counts only when nothing failed
  // earlier.
  if (::close(fd) != 0 && !step) {
    step = "close";
    err = errno;
  }
  // Renaming comes after the sync, so a crash cannot leave the real name pointing at contents not
  // yet on disk.
  if (!step && std::rename(temp.c_str(), file.c_str()) != 0) {
    step = "rename into place";
    err = errno;
  }
  if (step) {
    ::unlink(temp.c_str());
    log::error("data folder: cannot ", step, " ", file.string(), " (", errno_text(err), "); the old file is unchanged");
    return false;
  }
  sync_dir(dir);
  return true;
}

std::optional<std::string> read_file(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) log::error("data folder: cannot open ", file.string(), ": ", errno_text(errno));
    return std::nullopt;
  }
  std::string text;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      log::error("data folder: cannot read ", file.string(), ": ", errno_text(errno));
      ::close(fd);
      return std::nullopt;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

bool lock(const std::filesystem::path& dir) {
  // Keeps the descriptor open until the process ends; closing it would release the lock.
  static int held = -1;
  if (held >= 0) return true;
  const std::filesystem::path file = dir / "bonecrash.lock";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only folder
  if (fd < 0) return true;
  // flock, not fcntl locks: it belongs to this open file, so no other close in the process drops it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    // LOCK_NB makes flock fail at once instead of waiting for the other holder.
    return false;
  }
  held = fd;
  return true;
}

}  // namespace bc::data_folder
