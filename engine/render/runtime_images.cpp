/*
 * Turns PNG, JPEG or GIF bytes into RGBA pixels and keeps pictures by name in one map for the
 * whole process. Decoding and storing are separate steps: decode returns its pixels without
 * touching the map, and put takes them over. Readers then get a pointer into the map and a version
 * that tells them when the picture was replaced.
 */
#include "engine/render/runtime_images.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <map>
#include <mutex>

namespace bc::runtime_images {
namespace {

struct Entry {
  Pixels pixels;
  // Zero only until put fills the entry, so the first stored picture has version 1.
  uint64_t version = 0;
};

std::map<std::string, Entry, std::less<>>& store() {
  static std::map<std::string, Entry, std::less<>> s;
  return s;
}

uint32_t be32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

std::optional<std::pair<int, int>> sniff_size(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 24 bytes reach just past the height at offset 20. Sizes above INT32_MAX are clamped, as the
  // cast could otherwise turn them negative.
  if (n >= 24 && std::memcmp(b, png, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0)
    return std::pair<int, int>{static_cast<int>(std::min<uint32_t>(be32(b + 16), INT32_MAX)),
                               static_cast<int>(std::min<uint32_t>(be32(b + 20), INT32_MAX))};
  // GIF sizes are little-endian: bytes 0x40, 0x01 give 64 + 256 = 320.
  if (n >= 10 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0))
    return std::pair<int, int>{b[6] | (b[7] << 8), b[8] | (b[9] << 8)};
  if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    size_t i = 2;
    while (i + 9 < n) {
      if (b[i] != 0xFF) return std::nullopt;
      const unsigned char marker = b[i + 1];
      const size_t len = (size_t(b[i + 2]) << 8) | b[i + 3];
      // C4, C8 and CC lie in the same range but are not frame headers, so they carry no size.
      const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (sof) return std::pair<int, int>{(b[i + 7] << 8) | b[i + 8], (b[i + 5] << 8) | b[i + 6]};
      if (len < 2) return std::nullopt;
      // The length counts its own two bytes but not the marker: at i = 2 a length of 16 leads to
      // 20.
      i += 2 + len;
    }
  }
  return std::nullopt;
}

std::optional<Pixels> decode(std::string_view bytes, const DecodeLimits& limits, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Pixels> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (bytes.size() > limits.max_bytes)
    return fail("the image is " + std::to_string(bytes.size()) + " bytes, over the cap of " +
                std::to_string(limits.max_bytes));
  auto size = sniff_size(bytes);
  if (!size) return fail("not a PNG, JPEG or GIF image");
  if (size->first <= 0 || size->second <= 0 || size->first > limits.max_width || size->second > limits.max_height)
    return fail("the image is " + std::to_string(size->first) + " x " + std::to_string(size->second) +
                ", over the cap of " + std::to_string(limits.max_width) + " x " + std::to_string(limits.max_height));
  static const bool ready = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG), true);
  (void)ready;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 hands rw over to SDL_image, which closes it even when loading fails.
  SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!s) return fail(std::string("cannot decode the image: ") + IMG_GetError());
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return fail(std::string("cannot convert the image: ") + SDL_GetError());
  // The header's size was only a claim, so the surface itself is measured too.
  if (rgba->w > limits.max_width || rgba->h > limits.max_height) {
    SDL_FreeSurface(rgba);
    return fail("the decoded image is over the size cap");
  }
  Pixels p;
  p.width = rgba->w;
  p.height = rgba->h;
  p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
  // Copied by rows because the surface's pitch may be wider than width * 4.
  for (int y = 0; y < p.height; ++y)
    std::memcpy(p.rgba.data() + static_cast<size_t>(y) * p.width * 4,
                static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(p.width) * 4);
  SDL_FreeSurface(rgba);
  return p;
}

void put(const std::string& name, Pixels pixels) {
  Entry& e = store()[name];
  e.pixels = std::move(pixels);
  ++e.version;
}

const Pixels* get(const std::string& name, uint64_t* version) {
  auto it = store().find(name);
  if (it == store().end()) return nullptr;
  if (version) *version = it->second.version;
  return &it->second.pixels;
}

// Destroys the pixels, so pointers from get end here too; an unknown name does nothing.
void remove(const std::string& name) { store().erase(name); }

}  // namespace bc::runtime_images
