#pragma once
// The game's data folder, where the preference store and the date file live, and the two
// ways the game touches files there: a whole-file read and an all-or-nothing write.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bc::data_folder {

/// Uses `dir` instead of the standard place (the "--data-dir DIR" option); an empty path
/// goes back to the standard place.
void set_override(std::filesystem::path dir);

/// The folder: the override, else $XDG_DATA_HOME/bonecrash, else ~/.local/share/bonecrash.
/// Not created by this call.
[[nodiscard]] std::filesystem::path path();

/// The resolution rule behind path(), on given values instead of the environment: an
/// XDG_DATA_HOME that is empty or relative is ignored, as the XDG rules say.
[[nodiscard]] std::filesystem::path resolve(const std::filesystem::path& override_dir, std::string_view xdg_data_home,
                                            std::string_view home);

/// Creates `dir` and its parents when missing; false with an error line when it cannot.
bool ensure_dir(const std::filesystem::path& dir);

/// path(), created when missing; nullopt with an error line when it cannot be.
[[nodiscard]] std::optional<std::filesystem::path> ensure();

/// Takes the advisory lock of `dir` (the file "bonecrash.lock" in it) for the rest of the
/// process, so a second copy of the game can tell that the folder is in use. False when
/// another process holds it; true also when no lock file can be made (nothing to share).
bool lock(const std::filesystem::path& dir);

/// Replaces the file with `bytes`, all or nothing: writes a temporary file in the same
/// folder, syncs it to disk, renames it into place. Creates the folder when missing.
/// On failure the old file is untouched, no temporary is left, and an error line says why.
bool write_file_atomic(const std::filesystem::path& file, std::string_view bytes);

/// The whole file; nullopt when it does not exist (silently) or cannot be read (with an
/// error line).
[[nodiscard]] std::optional<std::string> read_file(const std::filesystem::path& file);

}  // namespace bc::data_folder
