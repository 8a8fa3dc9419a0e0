#include "engine/core/resources.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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

std::optional<std::string> load_text(std::string_view path) {
  auto file = find(path);
  if (!file) {
    log::error("resources: no resource \"", strip_ref(path), "\" under any resource root");
    return std::nullopt;
  }
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    log::error("resources: cannot read ", file->string());
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace bc::resources
