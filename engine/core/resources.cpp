#include "engine/core/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_map>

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

namespace {
std::optional<std::string> read_found(std::string_view path, const std::optional<std::filesystem::path>& file) {
  if (!file) {
    log::error("resources: no resource \"", strip_ref(path), "\" under any resource root");
    return std::nullopt;
  }
  auto text = read_whole_file(*file);
  if (!text) log::error("resources: cannot read ", file->string());
  return text;
}
}  // namespace

std::optional<std::string> load_text(std::string_view path) { return read_found(path, find(path)); }

namespace {

// A quick 64-bit digest of a file's text, in four independent lanes. It tells whether a file
// changed since it was parsed; nothing here needs to resist a crafted collision.
uint64_t text_digest(std::string_view s) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  auto mix = [](uint64_t h) {
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
  };
  uint64_t lane[4] = {kMul ^ s.size(), 0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull};
  size_t i = 0;
  for (; i + 32 <= s.size(); i += 32)
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, s.data() + i + 8 * k, 8);
      lane[k] = mix(lane[k] ^ w) * kMul;
    }
  uint64_t tail = 0;
  for (size_t shift = 0; i < s.size(); ++i, shift = (shift + 8) % 64)
    tail ^= static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << shift;
  uint64_t h = mix(lane[0] ^ mix(lane[1] ^ mix(lane[2] ^ mix(lane[3] ^ tail))));
  return h;
}

struct ParsedFile {
  uint64_t digest = 0;
  size_t size = 0;
  std::shared_ptr<const nlohmann::json> value;
};

// Never freed: freeing a scene's value costs about as much as parsing it, and the process's
// end returns the memory anyway.
struct ParsedCache {
  std::mutex mutex;
  std::unordered_map<std::string, ParsedFile> by_file;
  std::unordered_map<std::string, std::shared_future<void>> prefetching;  // by file
  size_t text_bytes = 0;
};
ParsedCache& parsed_cache() {
  static auto* cache = new ParsedCache;
  return *cache;
}
constexpr size_t kMaxCachedTextBytes = 64u << 20;

}  // namespace

namespace {
// Keeps a parsed value unless the cache is full. The caller holds the cache's lock.
void keep_parsed(ParsedCache& cache, const std::string& file, const ParsedFile& parsed) {
  auto& slot = cache.by_file[file];
  if (slot.value) cache.text_bytes -= slot.size;
  if (cache.text_bytes + parsed.size <= kMaxCachedTextBytes) {
    slot = parsed;
    cache.text_bytes += parsed.size;
  } else {
    cache.by_file.erase(file);
  }
}
}  // namespace

std::shared_ptr<const nlohmann::json> load_json(std::string_view path, std::string_view name) {
  const auto file = find(path);
  if (file) {  // a read started ahead of time is waited for, not repeated
    std::shared_future<void> pending;
    {
      std::lock_guard lock(parsed_cache().mutex);
      auto it = parsed_cache().prefetching.find(file->string());
      if (it != parsed_cache().prefetching.end()) pending = it->second;
    }
    if (pending.valid()) pending.wait();
  }
  const auto text = read_found(path, file);
  if (!text) return nullptr;
  const std::string key = file->string();
  const uint64_t digest = text_digest(*text);
  ParsedCache& cache = parsed_cache();
  {
    std::lock_guard lock(cache.mutex);
    auto it = cache.by_file.find(key);
    if (it != cache.by_file.end() && it->second.digest == digest && it->second.size == text->size())
      return it->second.value;
  }
  auto parsed = parse_json(*text, name);
  if (!parsed) return nullptr;
  auto value = std::make_shared<const nlohmann::json>(std::move(*parsed));
  std::lock_guard lock(cache.mutex);
  keep_parsed(cache, key, {digest, text->size(), value});
  return value;
}

void prefetch_json(std::string_view path) {
  const auto file = find(path);
  if (!file) return;  // load_json says so when it is asked
  const std::string key = file->string();
  ParsedCache& cache = parsed_cache();
  std::lock_guard lock(cache.mutex);
  if (cache.prefetching.count(key) || cache.by_file.count(key)) return;
  // The worker touches only its own copies and the cache, which is never freed, so a process
  // that ends before anyone waits for it loses nothing.
  std::packaged_task<void()> task([key, &cache] {
    auto text = read_whole_file(key);
    if (!text) return;
    auto parsed = json_reader::read(*text);  // silent: a broken file is reported by load_json
    if (!parsed) return;
    ParsedFile done{text_digest(*text), text->size(), std::make_shared<const nlohmann::json>(std::move(*parsed))};
    std::lock_guard done_lock(cache.mutex);
    if (!cache.by_file.count(key)) keep_parsed(cache, key, done);
  });
  cache.prefetching[key] = task.get_future().share();
  std::thread(std::move(task)).detach();
}

}  // namespace bc::resources
