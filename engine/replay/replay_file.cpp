/*
 * Converts a Replay to one checksummed block of bytes and back, and moves such blocks to and from
 * disk. encode_file and decode_file share one layout, so a change to either needs the same change
 * in the other. Decoding tests each announced length against the bytes left, matches the checksum
 * before parsing the JSON, then cross-checks the parsed parts against each other. Failures come
 * back as an empty optional or false with a message; exceptions thrown while the description is
 * read are caught inside decode_file.
 */
#include "engine/replay/replay_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/replay/sample_codec.h"

namespace bc::replay {
namespace {

using nlohmann::json;
// Eight characters with no terminating zero, so the whole array is exactly what the file starts
// with.
constexpr char kMagic[8] = {'B', 'C', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr size_t kFixedHead = 8 + 4 + 4;  // magic, version, JSON length

// The 32-bit FNV-1a hash: xor in a byte, then multiply modulo 2^32. Changing either constant would
// make existing files fail the checksum test in decode_file.
uint32_t fnv1a(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}

// Stores the least significant byte first whatever the machine's own byte order: 0x01020304
// becomes 04 03 02 01.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Precondition: at + 4 is within b. The callers compare sizes before they read.
uint32_t get_u32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  // The byte is widened before the shift; promoted to a signed int, it could reach the sign bit
  // when shifted by 24.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

json vec(Vec2 v) { return json::array({v.x, v.y}); }
// Stored as one packed integer, so each channel is clamped and rounded to 8 bits.
json colour(Color c) { return pack_rgba(c); }

json header_json(const ReplayHeader& h) {
  return {{"vehicle", h.vehicle},
          {"rider", h.rider},
          {"map", h.map},
          {"score", h.score},
          {"date", h.date},
          {"first_frame", h.first_frame},
          {"background", colour(h.background)}};
}

json track_json(const TrackLook& t) {
  json j = {{"kind", static_cast<int>(t.kind)}, {"created", t.created}, {"shape", t.shape}, {"layer", t.sorting_layer},
            {"order", t.order_in_layer},        {"name", t.name},       {"tag", t.tag}};
  // Particle tracks end here, and read_track returns at the matching point. A field that particles
  // need must go above this line in both.
  if (t.kind == TrackKind::Particles) return j;
  j["size"] = vec(t.size);
  j["pivot"] = vec(t.pivot);
  j["corner_radius"] = t.corner_radius;
  j["line_width"] = t.line_width;
  j["outline_color"] = colour(t.outline_color);
  j["outline_width"] = t.outline_width;
  if (!t.points.empty()) {
    json pts = json::array();
    for (Vec2 p : t.points) pts.push_back(vec(p));
    j["points"] = pts;
  }
  // Left out when it equals the fallback read_track uses, as are the two flips below.
  if (!t.image.empty()) j["image"] = t.image;
  if (t.flip_x) j["flip_x"] = true;
  if (t.flip_y) j["flip_y"] = true;
  return j;
}

Vec2 read_vec(const json& j) { return {j.at(0).get<float>(), j.at(1).get<float>()}; }

// Required fields use at(), which throws when the key is missing, and get(), which throws on a
// wrong type. decode_file turns either into a "corrupt" message.
TrackLook read_track(const json& j) {
  TrackLook t;
  int kind = j.at("kind").get<int>();
  // Tested before the cast, so kind holds only values the enum names.
  if (kind != 0 && kind != 1) throw std::runtime_error("a track of unknown kind " + std::to_string(kind));
  t.kind = static_cast<TrackKind>(kind);
  t.created = j.at("created").get<uint64_t>();
  t.shape = j.at("shape").get<std::string>();
  t.sorting_layer = j.at("layer").get<std::string>();
  t.order_in_layer = j.at("order").get<int>();
  t.name = j.value("name", std::string());
  t.tag = j.value("tag", std::string());
  if (t.kind == TrackKind::Particles) return t;
  t.size = read_vec(j.at("size"));
  t.pivot = read_vec(j.at("pivot"));
  t.corner_radius = j.at("corner_radius").get<float>();
  t.line_width = j.at("line_width").get<float>();
  t.outline_color = unpack_rgba(j.at("outline_color").get<uint32_t>());
  t.outline_width = j.at("outline_width").get<float>();
  if (auto it = j.find("points"); it != j.end())
    for (const json& p : *it) t.points.push_back(read_vec(p));
  t.image = j.value("image", std::string());
  t.flip_x = j.value("flip_x", false);
  t.flip_y = j.value("flip_y", false);
  return t;
}

ReplayHeader read_header(const json& j, uint32_t version) {
  ReplayHeader h;
  h.version = version;
  h.vehicle = j.at("vehicle").get<int>();
  h.rider = j.at("rider").get<int>();
  h.map = j.at("map").get<int>();
  h.score = j.at("score").get<int>();
  h.date = j.at("date").get<std::string>();
  h.first_frame = j.at("first_frame").get<uint64_t>();
  h.background = unpack_rgba(j.at("background").get<uint32_t>());
  return h;
}

/// Checks the fixed head; returns the JSON block's length or nullopt with error.
std::optional<uint32_t> check_head(const std::vector<uint8_t>& b, std::string& error) {
  // The size test comes first so that memcmp does not read past the end of a shorter file.
  if (b.size() < 8 || std::memcmp(b.data(), kMagic, 8) != 0) {
    error = "not a replay file (it does not start with BCREPLAY)";
    return std::nullopt;
  }
  if (b.size() < kFixedHead) {
    error = "truncated: the file ends inside its header";
    return std::nullopt;
  }
  const uint32_t version = get_u32(b, 8);
  if (version > kFormatVersion) {
    error = "made by a newer version of the game (replay format " + std::to_string(version) +
            "; this one reads up to " + std::to_string(kFormatVersion) + ")";
    return std::nullopt;
  }
  if (version == 0) {
    error = "corrupt: replay format 0 does not exist";
    return std::nullopt;
  }
  const uint32_t meta = get_u32(b, 12);
  // The length is compared with what is left instead of being added to the head size. The
  // subtraction cannot wrap, because a file shorter than kFixedHead was turned away above.
  if (meta > b.size() - kFixedHead) {
    error = "truncated: the header says " + std::to_string(meta) + " bytes of description follow, the file has " +
            std::to_string(b.size() - kFixedHead);
    return std::nullopt;
  }
  return meta;
}

std::optional<std::vector<uint8_t>> read_bytes(const std::filesystem::path& file, std::string& error,
                                               uint64_t max_bytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot read the replay \"" + file.string() + "\": " + ec.message();
    return std::nullopt;
  }
  // Comes before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxFileBytes) {
    error = "refused the replay \"" + file.string() + "\": " + std::to_string(size) +
            " bytes is more than any run records (at most " + std::to_string(kMaxFileBytes) + ")";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the replay \"" + file.string() + "\"";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(size, max_bytes)));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a read error, or a file that became shorter after its size was taken.
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
    error = "cannot read the replay \"" + file.string() + "\" to its end";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> encode_file(const Replay& r) {
  json meta;
  meta["header"] = header_json(r.header);
  json tracks = json::array();
  for (const TrackLook& t : r.tracks) tracks.push_back(track_json(t));
  meta["tracks"] = std::move(tracks);
  meta["clips"] = r.clips;
  json sounds = json::array();
  for (const SoundEvent& s : r.sounds) sounds.push_back(json::array({s.sample, s.clip, s.volume}));
  meta["sounds"] = std::move(sounds);
  meta["samples"] = r.sample_count();
  const std::string text = meta.dump();

  std::vector<uint8_t> out;
  // The 8 is the stream's length field plus the checksum, four bytes each.
  out.reserve(kFixedHead + text.size() + 8 + r.stream.size());
  for (char c : kMagic) out.push_back(static_cast<uint8_t>(c));
  // The version written is that of the layout produced here, not r.header.version, which may come
  // from a loaded file.
  put_u32(out, kFormatVersion);
  put_u32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  put_u32(out, static_cast<uint32_t>(r.stream.size()));
  out.insert(out.end(), r.stream.begin(), r.stream.end());
  // The hash is worked out before put_u32 appends anything, so it covers every byte ahead of the
  // checksum but not the checksum itself.
  put_u32(out, fnv1a(out.data(), out.size()));
  return out;
}

std::optional<Replay> decode_file(const std::vector<uint8_t>& b, std::string& error) {
  auto meta_len = check_head(b, error);
  if (!meta_len) return std::nullopt;
  // The last 4 skips the stream's length field, which sits just before the stream.
  const size_t stream_at = kFixedHead + *meta_len + 4;
  if (b.size() < stream_at) {
    error = "truncated: the file ends before its sample data";
    return std::nullopt;
  }
  const uint32_t stream_len = get_u32(b, stream_at - 4);
  // The first test keeps the second subtraction from wrapping. With 100 bytes left and 97
  // announced, the first passes but only 3 bytes remain for the 4-byte checksum, so the file is
  // refused.
  if (stream_len > b.size() - stream_at || b.size() - stream_at - stream_len < 4) {
    error = "truncated: the file ends inside its sample data (" + std::to_string(stream_len) + " bytes announced, " +
            std::to_string(b.size() - stream_at) + " left)";
    return std::nullopt;
  }
  const size_t sum_at = stream_at + stream_len;
  if (b.size() != sum_at + 4) {
    error = "corrupt: " + std::to_string(b.size() - sum_at - 4) + " stray bytes after the checksum";
    return std::nullopt;
  }
  if (get_u32(b, sum_at) != fnv1a(b.data(), sum_at)) {
    error = "corrupt: the checksum does not match the contents";
    return std::nullopt;
  }

  Replay r;
  try {
    json meta = json::parse(b.begin() + kFixedHead, b.begin() + static_cast<long>(kFixedHead + *meta_len));
    // The version lives in the fixed head, not in the JSON, so it is handed in separately.
    r.header = read_header(meta.at("header"), get_u32(b, 8));
    for (const json& t : meta.at("tracks")) r.tracks.push_back(read_track(t));
    r.clips = meta.at("clips").get<std::vector<std::string>>();
    for (const json& s : meta.at("sounds"))
      r.sounds.push_back({s.at(0).get<uint32_t>(), s.at(1).get<uint32_t>(), s.at(2).get<float>()});
    r.stream.assign(b.begin() + static_cast<long>(stream_at), b.begin() + static_cast<long>(sum_at));
    // Must follow the stream's assignment and precede every use of sample_count(), which reads the
    // index built here.
    if (!r.index_samples(error)) {
      error = "corrupt: " + error;
      return std::nullopt;
    }
    if (meta.at("samples").get<size_t>() != r.sample_count()) {
      error = "corrupt: the description counts " + std::to_string(meta.at("samples").get<size_t>()) +
              " samples, the data holds " + std::to_string(r.sample_count());
      return std::nullopt;
    }
  } catch (const std::exception& e) {
    error = std::string("corrupt: the description cannot be read (") + e.what() + ")";
    return std::nullopt;
  }
  for (const SoundEvent& s : r.sounds)
    if (s.sample >= r.sample_count() || s.clip >= r.clips.size()) {
      error = "corrupt: a sound event names sample " + std::to_string(s.sample) + " or clip " + std::to_string(s.clip) +
              ", which do not exist";
      return std::nullopt;
    }
  // Every sample must decode against the tracks it names; a scrub would meet a broken one later.
  SampleState state;
  // One state is carried through the samples in order, since those between keyframes hold only
  // changes. The first is known to be a keyframe from index_samples.
  for (size_t i = 0; i < r.sample_count(); ++i)
    if (decode_sample(r.stream, r.sample_offsets[i], r.tracks.size(), state) == 0) {
      error = "corrupt: sample " + std::to_string(i) + " does not decode";
      return std::nullopt;
    }
  // An empty stream indexes without error and passes the loop above, so it needs its own refusal.
  if (r.sample_count() == 0) {
    error = "empty: the replay holds no samples";
    return std::nullopt;
  }
  return r;
}

bool save(const Replay& r, const std::filesystem::path& file, std::string& error) {
  const std::vector<uint8_t> bytes = encode_file(r);
  std::filesystem::path tmp = file;
  // The temporary file sits beside the target, which keeps the rename within one directory.
  tmp += ".tmp";
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  {
    std::FILE* f = std::fopen(tmp.string().c_str(), "wb");
    if (!f) {
      error = "cannot write the replay \"" + file.string() + "\": " + std::strerror(errno);
      return false;
    }
    // Buffered data may reach the disk only at the flush or the close, so both results count.
    // fclose runs even after a failed write, and the file is closed before it is removed or
    // renamed.
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
      error = "cannot write the replay \"" + file.string() + "\" (disk full?)";
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  // Replaces an existing replay of that name in one step; until then the old one is untouched.
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    error = "cannot move the replay into place at \"" + file.string() + "\": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

std::optional<Replay> load(const std::filesystem::path& file, std::string& error) {
  auto bytes = read_bytes(file, error, kMaxFileBytes);
  if (!bytes) return std::nullopt;
  std::string why;
  auto r = decode_file(*bytes, why);
  // decode_file's messages lack the file name, so it is added here; those from read_bytes already
  // have it.
  if (!r) error = "refused the replay \"" + file.string() + "\": " + why;
  return r;
}

// Goes through load, so the whole file is read and every sample decoded even though only the
// header is kept. Listing many replays costs accordingly.
std::optional<ReplayHeader> peek_header(const std::filesystem::path& file, std::string& error) {
  auto r = load(file, error);
  if (!r) return std::nullopt;
  return r->header;
}

}  // namespace bc::replay
