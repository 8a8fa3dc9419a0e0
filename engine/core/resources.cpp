#include "engine/core/resources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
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

namespace {
// Calls is_file with each name a resource path may have on disk, root by root, extension by
// extension, until it answers true; gives back that name. The names are plain strings (a path
// object per name tried cost more than the stat itself).
template <class IsFile>
std::optional<std::string> first_candidate(const std::vector<std::filesystem::path>& roots, std::string_view path,
                                           IsFile&& is_file) {
  path = strip_ref(path);
  if (path.empty()) return std::nullopt;
  static const char* kExtensions[] = {"", ".json", ".txt", ".wav", ".ogg", ".png"};
  std::string name;
  for (const auto& root : roots) {
    name.clear();
    if (path.front() != '/') {  // an absolute path stands alone, as a path object's "/" has it
      name.assign(root.native());
      if (!name.empty() && name.back() != '/') name += '/';
    }
    name.append(path);
    const size_t stem = name.size();
    for (const char* ext : kExtensions) {
      name.resize(stem);
      name += ext;
      if (is_file(name)) return name;
    }
  }
  return std::nullopt;
}

// One stat per name tried; `found`, when given, gets the status of the file found.
std::optional<std::filesystem::path> find_in(const std::vector<std::filesystem::path>& roots, std::string_view path,
                                             struct stat* found = nullptr) {
  struct stat st {};
  auto name = first_candidate(
      roots, path, [&st](const std::string& n) { return ::stat(n.c_str(), &st) == 0 && S_ISREG(st.st_mode); });
  if (!name) return std::nullopt;
  if (found) *found = st;
  return std::filesystem::path(std::move(*name));
}
}  // namespace

std::optional<std::filesystem::path> find(std::string_view path) { return find_in(root_list(), path); }

// The names tried and their order are find_in's; only the answer comes from a listing.
bool FileIndex::exists(std::string_view path) {
  return first_candidate(root_list(), path,
                         [this](const std::string& name) {
                           const std::string_view n = name;
                           const size_t slash = n.rfind('/');
                           if (slash == std::string_view::npos) return is_file("", n);
                           return is_file(n.substr(0, slash + 1), n.substr(slash + 1));
                         })
      .has_value();
}

bool FileIndex::is_file(std::string_view folder, std::string_view name) {
  auto at = last_ != folders_.end() && last_->first == folder ? last_ : folders_.find(folder);
  if (at == folders_.end()) {
    at = folders_.emplace(std::string(folder), ByName<Entry>{}).first;
    if (DIR* dir = ::opendir(folder.empty() ? "." : at->first.c_str())) {
      while (const dirent* e = ::readdir(dir)) at->second.emplace(e->d_name, Entry{e->d_type});
      ::closedir(dir);
    }
  }
  last_ = at;
  auto it = at->second.find(name);
  if (it == at->second.end()) return false;
  if (it->second.type == DT_REG) return true;
  if (it->second.type != DT_LNK && it->second.type != DT_UNKNOWN) return false;
  // A link, or a file system that does not say: the file itself tells, as find's stat does.
  struct stat st {};
  return ::stat((at->first + std::string(name)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {
// One read into a string of the file's size (a stream copies the text two or three times).
// `opened`, when given, gets the file's status as it was opened.
std::optional<std::string> read_whole_file(const std::filesystem::path& file, struct stat* opened = nullptr) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  if (stated && st.st_size > 0) text.resize(static_cast<size_t>(st.st_size));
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
  if (!ok || (opened && !stated)) return std::nullopt;
  if (opened) *opened = st;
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

// When the worker read a file: a value read ahead is handed over without a second read only
// while the file still has this size and modification time.
struct FileStamp {
  int64_t mtime_ns = -1;
  int64_t size = -1;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const struct stat& st) {
  return FileStamp{static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                   static_cast<int64_t>(st.st_size)};
}

// A file asked for ahead of time. Queued until the worker takes it (a load that comes first
// takes it back and reads the file itself, so it never waits behind files it does not need);
// a load that finds it running waits for it.
struct Prefetch {
  enum class State { Queued, Running, Done };
  State state = State::Queued;
  std::shared_ptr<const nlohmann::json> value;  // null when the worker could not read or parse it
  FileStamp stamp;
};

// Never freed: freeing a scene's value costs about as much as parsing it, and the process's
// end returns the memory anyway.
struct ParsedCache {
  std::mutex mutex;
  std::condition_variable finished;
  std::unordered_map<std::string, ParsedFile> by_file;
  std::unordered_map<std::string, Prefetch> prefetching;  // by file
  // Files a load is parsing itself: the worker leaves them alone instead of parsing them twice.
  std::unordered_map<std::string, int> loading_here;
  int workers = 0;  // prefetch threads still running
  PrefetchCounts counts;
  size_t text_bytes = 0;
};
ParsedCache& parsed_cache() {
  static auto* cache = new ParsedCache;
  return *cache;
}
constexpr size_t kMaxCachedTextBytes = 64u << 20;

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

// The worker's value for a file it has started, waited for while it runs; null for a file
// it has not started (taken back), could not parse, or that was edited since.
std::shared_ptr<const nlohmann::json> wait_for_worker(ParsedCache& cache, std::unique_lock<std::mutex>& lock,
                                                      const std::string& key, const FileStamp& now) {
  auto it = cache.prefetching.find(key);
  if (it == cache.prefetching.end()) return nullptr;
  if (it->second.state == Prefetch::State::Queued) {  // not started: cheaper to read it here
    cache.prefetching.erase(it);
    ++cache.counts.taken_back;
    return nullptr;
  }
  if (it->second.state == Prefetch::State::Running) ++cache.counts.waited;
  cache.finished.wait(lock, [&] {
    auto at = cache.prefetching.find(key);
    return at == cache.prefetching.end() || at->second.state == Prefetch::State::Done;
  });
  it = cache.prefetching.find(key);
  if (it == cache.prefetching.end()) return nullptr;
  Prefetch done = std::move(it->second);
  cache.prefetching.erase(it);
  if (!done.value || now != done.stamp) return nullptr;  // broken, or edited since
  ++cache.counts.handed_over;
  return done.value;
}

// A worker's value for a load, or else the load's claim on the file: while the load parses it
// itself, the worker leaves it alone instead of parsing it twice.
class LoadClaim {
 public:
  LoadClaim() = default;
  LoadClaim(const LoadClaim&) = delete;
  LoadClaim& operator=(const LoadClaim&) = delete;
  ~LoadClaim() {
    if (!claimed_) return;
    ParsedCache& cache = parsed_cache();
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.loading_here.find(*claimed_); it != cache.loading_here.end() && --it->second == 0)
      cache.loading_here.erase(it);
  }
  std::shared_ptr<const nlohmann::json> value;  // handed over by the worker

  // Called with the cache's lock held.
  void claim(ParsedCache& cache, const std::string& key) {
    if (cache.workers == 0) return;  // no worker: nothing to keep away
    ++cache.loading_here[key];
    claimed_ = &key;
  }

 private:
  const std::string* claimed_ = nullptr;
};

// What a load finds of a read started ahead: the worker's value when it is finished and the
// file, as the load found it (`now`), unchanged since; else a claim, and the load reads the file itself.
void take_prefetched(const std::string& key, const FileStamp& now, LoadClaim& out) {
  ParsedCache& cache = parsed_cache();
  std::unique_lock lock(cache.mutex);
  out.value = wait_for_worker(cache, lock, key, now);
  if (!out.value) out.claim(cache, key);
}

// The strings of a value that look like resource references ("@templates/..."), each once,
// in the order they appear.
void collect_references(const nlohmann::json& j, std::vector<std::string>& out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s.size() > 1 && s[0] == '@' && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  } else if (j.is_array() || j.is_object()) {
    for (const auto& v : j) collect_references(v, out);
  }
}

// The JSON files behind resource paths; a missing file is left to its load to report.
std::vector<std::string> json_files(const std::vector<std::filesystem::path>& roots,
                                    const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const auto& path : paths)
    if (const auto file = find_in(roots, path); file && file->extension() == ".json") files.push_back(file->string());
  return files;
}

// Marks files as asked for ahead and gives back those that were not already parsed, asked
// for or being parsed by a load, in order. The caller holds the cache's lock.
std::vector<std::string> enqueue(ParsedCache& cache, const std::vector<std::string>& files) {
  std::vector<std::string> keys;
  for (const auto& key : files) {
    if (cache.by_file.count(key) || cache.prefetching.count(key) || cache.loading_here.count(key)) continue;
    cache.prefetching[key] = Prefetch{};
    keys.push_back(key);
  }
  return keys;
}

// The worker: reads and parses each file still queued, in order; with `next`, the files a
// parsed one leads to come next, before the rest. It touches only its own copies and the
// cache, which is never freed, so a process that ends before anyone waits for it loses nothing.
void run_prefetch(std::vector<std::string> paths, std::vector<std::filesystem::path> roots, NextReads next) {
  ParsedCache& cache = parsed_cache();
  std::deque<std::string> todo;
  {
    const auto files = json_files(roots, paths);
    std::lock_guard lock(cache.mutex);
    const auto keys = enqueue(cache, files);
    todo.assign(keys.begin(), keys.end());
  }
  while (!todo.empty()) {
    const std::string key = std::move(todo.front());
    todo.pop_front();
    {
      std::lock_guard lock(cache.mutex);
      auto it = cache.prefetching.find(key);
      if (it == cache.prefetching.end() || it->second.state != Prefetch::State::Queued) continue;  // taken back
      it->second.state = Prefetch::State::Running;
    }
    Prefetch done{Prefetch::State::Done, nullptr, {}};
    std::optional<ParsedFile> parsed;
    struct stat st {};
    auto text = read_whole_file(key, &st);
    auto value = text ? json_reader::read(*text) : std::nullopt;  // silent: a broken file is reported by its load
    if (value) {
      done.value = std::make_shared<const nlohmann::json>(std::move(*value));
      done.stamp = stamp_of(st);
      parsed = ParsedFile{text_digest(*text), text->size(), done.value};
    }
    std::vector<std::string> refs;
    if (next && done.value) next(*done.value, refs);
    {
      std::lock_guard lock(cache.mutex);
      if (parsed && !cache.by_file.count(key)) keep_parsed(cache, key, *parsed);
      cache.prefetching[key] = std::move(done);
    }
    cache.finished.notify_all();
    if (refs.empty()) continue;
    const auto files = json_files(roots, refs);
    std::lock_guard lock(cache.mutex);
    const auto next = enqueue(cache, files);
    todo.insert(todo.begin(), next.begin(), next.end());
  }
  {
    std::lock_guard lock(cache.mutex);
    --cache.workers;
  }
  cache.finished.notify_all();
}

// Even the files are looked for on the worker: the caller only starts it.
void start_prefetch(std::vector<std::string> paths, NextReads next) {
  if (paths.empty()) return;
  ParsedCache& cache = parsed_cache();
  {
    std::lock_guard lock(cache.mutex);
    ++cache.workers;
  }
  try {
    std::thread(run_prefetch, std::move(paths), root_list(), std::move(next)).detach();
  } catch (const std::system_error&) {  // no thread to be had: the loads read the files themselves
    std::lock_guard lock(cache.mutex);
    --cache.workers;
  }
}

}  // namespace

std::shared_ptr<const nlohmann::json> load_json(std::string_view path, std::string_view name) {
  struct stat found {};
  const auto file = find_in(root_list(), path, &found);
  const std::string key = file ? file->string() : std::string();
  LoadClaim claim;
  if (file) {
    take_prefetched(key, stamp_of(found), claim);
    if (claim.value) return claim.value;
  }
  const auto text = read_found(path, file);
  if (!text) return nullptr;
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

void prefetch_json(std::string_view path) { start_prefetch({std::string(path)}, nullptr); }

void prefetch_json(std::string_view path, NextReads next) { start_prefetch({std::string(path)}, std::move(next)); }

void prefetch_templates(const std::vector<std::string>& paths) { start_prefetch(paths, collect_references); }

void wait_for_prefetches() {
  ParsedCache& cache = parsed_cache();
  std::unique_lock lock(cache.mutex);
  cache.finished.wait(lock, [&] { return cache.workers == 0; });
}

PrefetchCounts prefetch_counts() {
  std::lock_guard lock(parsed_cache().mutex);
  return parsed_cache().counts;
}

}  // namespace bc::resources
