#pragma once
// Pictures made while the game runs (downloaded images, video frames), kept as RGBA pixels
// under a name that sprites and UI images use like a resource path: "runtime:promo/icon".
// Each put() bumps the picture's version, and the renderer uploads it again.
// Decoding goes through SDL_image after a look at the header, so a picture over the size caps
// is refused before any pixel memory is taken.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bc::runtime_images {

inline constexpr std::string_view kPrefix = "runtime:";

struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows from the top
};

struct DecodeLimits {
  std::size_t max_bytes = 4u << 20;
  int max_width = 2048, max_height = 2048;
};

/// The image's size from its PNG, JPEG or GIF header; nullopt for anything else.
[[nodiscard]] std::optional<std::pair<int, int>> sniff_size(std::string_view bytes);

/// Decodes a PNG, JPEG or GIF within the limits; nullopt and *error (what and why) otherwise.
[[nodiscard]] std::optional<Pixels> decode(std::string_view bytes, const DecodeLimits& limits, std::string* error);

void put(const std::string& name, Pixels pixels);
/// Null when there is none by that name. The pointer is valid until the next put of that name.
[[nodiscard]] const Pixels* get(const std::string& name, uint64_t* version = nullptr);
void remove(const std::string& name);

}  // namespace bc::runtime_images
