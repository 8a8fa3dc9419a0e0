#pragma once
// Replay files ("*.bcreplay"): "BCREPLAY", the format version, a JSON block (header, the look of
// every track, sound clips and events), the sample bytes, and a checksum of all that. Writing
// goes to a temporary name that is renamed into place, so a replay is never seen half written.
// Reading refuses, with a message naming the file, anything truncated, corrupt, of a newer
// format or absurdly large.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/replay/replay_data.h"

namespace bc::replay {

inline constexpr const char* kFileExtension = ".bcreplay";
/// Files above this are refused before they are read.
inline constexpr uint64_t kMaxFileBytes = 64ull << 20;

/// The whole file's bytes for a replay.
[[nodiscard]] std::vector<uint8_t> encode_file(const Replay& r);
/// Parses file bytes; nullopt with error saying what is wrong (without the file name).
[[nodiscard]] std::optional<Replay> decode_file(const std::vector<uint8_t>& bytes, std::string& error);

/// Writes atomically; false with error naming the file.
bool save(const Replay& r, const std::filesystem::path& file, std::string& error);
/// Reads and checks a file; nullopt with error naming the file.
[[nodiscard]] std::optional<Replay> load(const std::filesystem::path& file, std::string& error);
/// Reads only the header (for lists); nullopt with error when the file cannot be read.
[[nodiscard]] std::optional<ReplayHeader> peek_header(const std::filesystem::path& file, std::string& error);

}  // namespace bc::replay
