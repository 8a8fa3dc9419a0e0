#include "engine/core/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "engine/core/json_reader.h"
#include "engine/core/log.h"

namespace bc::resources {
namespace {
std::vector<std::filesystem::path>& root_list() {
  static std::vector<std::filesystem::path> r{
#ifdef BONECRASH_SOURCE_RESOURCES
      BONECRASH_SOURCE_RESOURCES,
#endif
#ifdef BONECRASH_GENERATED_RESOURCES
      BONECRASH_GENERATED_RESOURCES,
#endif
  };
  return r;
}
}  // namespace

void set_roots(std::vector<std::filesystem::path> r) { root_list() = std::move(r); }
const std::vector<std::filesystem::path>& roots() { return root_list(); }

std::optional<nlohmann::json> parse_json(std::string_view text, std::string_view name) {
  if (auto quick = json_reader::read(text)) return quick;
  // The quick reader declined: nlohmann gives the verdict, and the message of a broken file.
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {  // parse errors, and numbers beyond a double
    report_broken(log::concat(name, ": not valid JSON: ", e.what()));
    return std::nullopt;
  }
}

namespace {
int& broken_files() {
  static int n = 0;
  return n;
}
}  // namespace

void report_broken(std::string_view message) {
  ++broken_files();
  log::error("load: ", message);
}

int broken_count() { return broken_files(); }

std::string_view strip_ref(std::string_view ref) {
  if (!ref.empty() && ref.front() == '@') ref.remove_prefix(1);
  return ref;
}

std::optional<std::filesystem::path> find(std::string_view path) {
  path = strip_ref(path);
  if (path.empty()) return std::nullopt;
  static const char* kExtensions[] = {"", ".json", ".txt", ".wav", ".ogg", ".png"};
  for (const auto& root : root_list()) {
    for (const char* ext : kExtensions) {
      std::filesystem::path p = root / (std::string(path) + ext);
      std::error_code ec;
      if (std::filesystem::is_regular_file(p, ec)) return p;
    }
  }
  return std::nullopt;
}

namespace {
// One read into a string of the file's size (a stream copies the text two or three times).
std::optional<std::string> read_whole_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) text.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  bool ok = true;
  for (;;) {
    char more[4096];
    const bool full = got == text.size();  // at the size fstat gave: read on in case it grew
    char* to = full ? more : text.data() + got;
    const size_t room = full ? sizeof more : text.size() - got;
    const ssize_t n = ::read(fd, to, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (full) text.append(more, static_cast<size_t>(n));
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  text.resize(got);
  return text;
}
}  // namespace

std::optional<std::string> load_text(std::string_view path) {
  auto file = find(path);
  if (!file) {
    log::error("resources: no resource \"", strip_ref(path), "\" under any resource root");
    return std::nullopt;
  }
  auto text = read_whole_file(*file);
  if (!text) log::error("resources: cannot read ", file->string());
  return text;
}

}  // namespace bc::resources
