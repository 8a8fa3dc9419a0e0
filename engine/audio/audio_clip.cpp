/*
 * Works out the rate, channel count and length of a WAV or Ogg Vorbis file from its headers,
 * without decoding samples, and turns clip names found in data into shared clips. read_sound_info
 * picks a parser by the first four bytes; both parsers seek about in the one stream and fill the
 * same SoundInfo. AudioClipRef holds just a path: get() asks the current World's AudioSystem,
 * which does the loading and caching.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace bc {
namespace {

// Little-endian whatever the host: bytes 44 AC 00 00 (hex) give 44100. The cast keeps a top byte
// of 128 or more from being shifted into the sign bit of an int.
uint32_t u32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool read_wav(std::ifstream& in, uint64_t file_size, SoundInfo& out, std::string& error) {
  unsigned char riff[12];
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    error = "RIFF file that is not WAVE";
    return false;
  }
  int block_align = 0;
  uint64_t pos = 12;
  // Needing 8 bytes for a chunk head also keeps file_size - (pos + 8) below from going under zero.
  while (pos + 8 <= file_size) {
    unsigned char head[8];
    in.seekg(static_cast<std::streamoff>(pos));
    if (!in.read(reinterpret_cast<char*>(head), 8)) break;
    uint32_t size = u32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) {
        error = "WAV with a short \"fmt \" chunk";
        return false;
      }
      out.channels = u16(fmt + 2);
      out.frequency = static_cast<int>(u32(fmt + 4));
      block_align = u16(fmt + 12);
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (block_align <= 0 || out.frequency <= 0) {
        error = "WAV whose \"data\" chunk comes before a usable \"fmt \" chunk";
        return false;
      }
      // The size a data chunk claims can exceed what the file holds, as in a truncated recording,
      // so only bytes present count. The division then drops a partial last frame: 1003 bytes at 4
      // bytes a frame are 250 frames.
      uint64_t bytes = std::min<uint64_t>(size, file_size - (pos + 8));
      out.frames = static_cast<double>(bytes / static_cast<uint64_t>(block_align));
      return true;
    }
    pos += 8 + size + (size & 1);  // chunks are padded to even sizes
  }
  error = "WAV without a \"data\" chunk";
  return false;
}

bool read_ogg(std::ifstream& in, uint64_t file_size, SoundInfo& out, std::string& error) {
  // Identification header: "\x01vorbis", version (4), channels (1), rate (4), in the first page.
  std::vector<unsigned char> head(static_cast<size_t>(std::min<uint64_t>(file_size, 4096)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  static const unsigned char kId[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
  auto it = std::search(head.begin(), head.end(), std::begin(kId), std::end(kId));
  // The rate is the furthest field read, at bytes 12 to 15 from the match, so 16 bytes must remain
  // after it starts.
  if (it == head.end() || head.end() - it < 16) {
    error = "Ogg file that is not Ogg Vorbis";
    return false;
  }
  const unsigned char* id = &*it;
  out.channels = id[11];
  out.frequency = static_cast<int>(u32(id + 12));
  // Length: the granule position (samples so far) of the last page.
  uint64_t tail_size = std::min<uint64_t>(file_size, 65536);
  std::vector<unsigned char> tail(static_cast<size_t>(tail_size));
  // A short read leaves the stream failed, and seekg would then do nothing.
  in.clear();
  in.seekg(static_cast<std::streamoff>(file_size - tail_size));
  in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
  // Goes backwards so that the first hit is the last page. The granule ends at i + 13, so the
  // highest start is size - 14: a 28-byte tail begins at i = 14 and reads up to byte 27.
  for (size_t i = tail.size() >= 14 ? tail.size() - 13 : 0; i-- > 0;) {
    if (std::memcmp(&tail[i], "OggS", 4) != 0) continue;
    uint64_t granule = u32(&tail[i + 6]) | (static_cast<uint64_t>(u32(&tail[i + 10])) << 32);
    out.frames = static_cast<double>(granule);
    return out.frequency > 0;
  }
  error = "Ogg file without a final page";
  return false;
}

}  // namespace

bool read_sound_info(const std::string& file, SoundInfo& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  in.seekg(0, std::ios::end);
  auto size = static_cast<uint64_t>(in.tellg());
  char magic[4] = {};
  in.seekg(0);
  in.read(magic, 4);
  // Clears facts left from an earlier call, since the parsers set fields one by one and may stop
  // halfway.
  out = SoundInfo{};
  if (size >= 12 && std::memcmp(magic, "RIFF", 4) == 0) return read_wav(in, size, out, error);
  if (size >= 28 && std::memcmp(magic, "OggS", 4) == 0) return read_ogg(in, size, out, error);
  error = "not a WAV or Ogg Vorbis file";
  return false;
}

AudioClipRef::AudioClipRef(std::string p) : path(resources::strip_ref(p)) {}

std::shared_ptr<const AudioClip> AudioClipRef::get() const {
  if (empty()) return nullptr;
  World* w = World::current_or_null();
  AudioSystem* sys = w ? w->system<AudioSystem>() : nullptr;
  return sys ? sys->clip(path) : nullptr;
}

void FieldCodec<AudioClipRef>::load(AudioClipRef& out, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out = AudioClipRef{};
    return;
  }
  if (!j.is_string()) ctx.fail("a sound clip \"@sounds/name\" or null");
  out = AudioClipRef(j.get<std::string>());
}

}  // namespace bc
