/*
 * Builds the ordered list of folders to search for resources by probing the disk around the
 * binary, with paths compiled in through macros as the last resort.
 */
#include "app/resource_roots.h"

#include <system_error>

namespace bc::app {
namespace fs = std::filesystem;

namespace {
// The error_code overload makes a missing or unreadable path count as no folder instead of
// throwing.
bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}
}  // namespace

fs::path executable_dir() {
  std::error_code ec;
  // On Linux this link names the running binary, whatever the working directory is.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

std::vector<fs::path> shipped_roots(const fs::path& exe_dir) {
  if (!exe_dir.empty()) {
    if (is_dir(exe_dir / "resources")) {
      std::vector<fs::path> roots{exe_dir / "resources"};
      if (is_dir(exe_dir / "generated")) roots.push_back(exe_dir / "generated");
      return roots;
    }
    // Resolved as text alone: /opt/game/bin becomes /opt/game/share/bonecrash.
    fs::path installed = (exe_dir / ".." / "share" / "bonecrash").lexically_normal();
    if (is_dir(installed)) return {installed};
  }
  std::vector<fs::path> configured;
#ifdef BONECRASH_SOURCE_RESOURCES
  configured.emplace_back(BONECRASH_SOURCE_RESOURCES);
#endif
#ifdef BONECRASH_GENERATED_RESOURCES
  configured.emplace_back(BONECRASH_GENERATED_RESOURCES);
#endif
  return configured;
}

std::vector<fs::path> resource_roots(const std::vector<std::string>& content_dirs, const fs::path& exe_dir) {
  std::vector<fs::path> roots(content_dirs.begin(), content_dirs.end());
  for (auto& r : shipped_roots(exe_dir)) roots.push_back(std::move(r));
  return roots;
}

}  // namespace bc::app
