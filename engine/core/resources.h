#pragma once
// Resource lookup by path. A resource path is relative to a resource root, without the
// "@" prefix, e.g. "templates/effects/impact" or "dapan". Roots are searched in order:
// the folders set by set_roots (the source tree's resources/ and the build's generated/
// by default).
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bc {
namespace resources {

void set_roots(std::vector<std::filesystem::path> roots);
[[nodiscard]] const std::vector<std::filesystem::path>& roots();

/// The file for a resource path: tries the path as given, then with ".json", ".txt",
/// ".wav", ".ogg", ".png" appended. Empty when nothing matches.
[[nodiscard]] std::optional<std::filesystem::path> find(std::string_view path);

/// Answers find's question (is there a file for this path?) for many paths in a row, listing
/// each folder once instead of trying every name on disk. For one pass over a file's paths:
/// it does not see files added after it listed their folder.
class FileIndex {
 public:
  FileIndex() = default;
  FileIndex(const FileIndex&) = delete;  // it keeps a place in its own listing
  FileIndex& operator=(const FileIndex&) = delete;
  [[nodiscard]] bool exists(std::string_view path);

 private:
  struct Entry {
    unsigned char type;  // a dirent type
  };
  // Looked up by views: a name tried needs no strings of its own.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class V>
  using ByName = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;
  [[nodiscard]] bool is_file(std::string_view folder, std::string_view name);
  // By folder; an empty map for a folder that cannot be listed.
  ByName<ByName<Entry>> folders_;
  // The folder asked about last: the names tried in a row mostly share it.
  ByName<ByName<Entry>>::iterator last_ = folders_.end();
};

/// Whole text of a resource, or nullopt with an error line naming the path.
[[nodiscard]] std::optional<std::string> load_text(std::string_view path);

/// Parses JSON text; on failure logs "load: NAME: not valid JSON: ..." with the byte position.
[[nodiscard]] std::optional<nlohmann::json> parse_json(std::string_view text, std::string_view name);

/// The parsed JSON of a resource, parsed once per process: a later call reads the file again
/// and hands back the same value while its text is unchanged (so an edited file is parsed
/// anew). Null with the error line of load_text or parse_json (naming the file as `name`)
/// when the file is missing or malformed. The values live until the process ends.
[[nodiscard]] std::shared_ptr<const nlohmann::json> load_json(std::string_view path, std::string_view name);
/// Reads and parses a resource's JSON on a worker thread, so that a later load_json finds it
/// ready (waiting for the worker if it is busy with that very file; a file the worker has not
/// started yet is read by the load itself). Silent: a missing or broken file is left to
/// load_json to report. The first load of a file read ahead takes the worker's value while
/// the file's size and modification time are still those the worker saw.
void prefetch_json(std::string_view path);
/// Names the resources a parsed file leads to (called on the worker, on its own value).
using NextReads = std::function<void(const nlohmann::json& value, std::vector<std::string>& paths)>;
/// The same, then the JSON resources `next` names from it (and from those, and so on).
void prefetch_json(std::string_view path, NextReads next);
/// The same for templates, in order, one worker for all: after each file, the JSON resources
/// it refers to ("@templates/...", and so on down) before the next file of the list.
void prefetch_templates(const std::vector<std::string>& paths);
/// Waits until every read started ahead has finished (for tests and tools).
void wait_for_prefetches();
struct PrefetchCounts {
  int handed_over = 0;  // loads that took a value the worker had parsed
  int taken_back = 0;   // loads that came before the worker had started on their file
  int waited = 0;       // loads that came while the worker was parsing their file, and waited
};
[[nodiscard]] PrefetchCounts prefetch_counts();

/// Logs "load: MESSAGE" for a resource file that breaks its format, and counts it: a start
/// that met a broken file stops rather than play on half-built content.
void report_broken(std::string_view message);
[[nodiscard]] int broken_count();

/// Strips a leading '@' from a resource reference.
[[nodiscard]] std::string_view strip_ref(std::string_view ref);

}  // namespace resources
using resources::parse_json;
}  // namespace bc
