#pragma once
// Where the game's resources are: the player's --content folders in front, then the shipped
// ones, found from the binary so a build tree and an installed (or unpacked) tree both run
// where they lie.
#include <filesystem>
#include <string>
#include <vector>

namespace bc::app {

/// The folder holding the running binary (empty when the system cannot tell).
[[nodiscard]] std::filesystem::path executable_dir();

/// The shipped resource roots for a binary in exe_dir: exe_dir/resources and exe_dir/generated
/// in a build tree, exe_dir/../share/bonecrash in an installed one, else the folders the build
/// was configured with.
[[nodiscard]] std::vector<std::filesystem::path> shipped_roots(const std::filesystem::path& exe_dir);

/// The content folders, in the order given, in front of the shipped roots: a file in the first
/// folder that has it wins.
[[nodiscard]] std::vector<std::filesystem::path> resource_roots(const std::vector<std::string>& content_dirs,
                                                                const std::filesystem::path& exe_dir);

}  // namespace bc::app
