/*
 * Codes a SampleState to bytes and back. The encoder reserves worst-case room in a per-thread
 * buffer, writes head, track changes and particle sets there, then appends the finished sample to
 * out; the decoder reads the same parts in the same order through a bounds-checked Reader.
 * Non-keyframes are deltas, so the encoder's prev and the decoder's state must describe the same
 * previous sample, and decoding has to start at a keyframe and go on in order. A change to what
 * the put functions write needs the same change in decode_sample, and in skim_sample for the head.
 */
#include "engine/replay/sample_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>

namespace bc::replay {
namespace {

// kAbsolute means the fields replace the old values instead of adding to them. The decoder tests
// kHidden first, then kAbsolute, and for either one ignores the remaining bits.
enum Mask : uint8_t { kPos = 1, kAngle = 2, kScale = 4, kColour = 8, kHidden = 16, kAbsolute = 32 };

// Zigzag keeps small values of either sign small, so their varints stay short: 0, -1, 1, -2 become
// 0, 1, 2, 3.
uint32_t zig(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
// The right-hand part is 0 for even v and all ones for odd v: 3 gives 1 ^ 0xFFFFFFFF, which is -2.
int32_t unzig(uint32_t v) { return static_cast<int32_t>((v >> 1) ^ (~(v & 1) + 1)); }
// Deltas are taken in 32-bit wrap-around arithmetic, so any pair of values codes losslessly.
int32_t wrap_sub(int32_t a, int32_t b) {
  // For example INT32_MIN - INT32_MAX wraps to 1, and wrap_add(INT32_MAX, 1) gives INT32_MIN back;
  // plain signed arithmetic would be undefined here.
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t wrap_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Bytes go through a plain pointer into room made ahead: a vector's push_back would read its end
// again after every byte, as a byte store may alias it.
void put_varint(uint8_t*& out, uint32_t v) {
  // Low seven bits first, the top bit marking that more follow: 300 (0x12C) is written as 0xAC,
  // 0x02.
  while (v >= 0x80) {
    *out++ = static_cast<uint8_t>(v | 0x80);
    v >>= 7;
  }
  *out++ = static_cast<uint8_t>(v);
}
void put_signed(uint8_t*& out, int32_t v) { put_varint(out, zig(v)); }
void put_u32(uint8_t*& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(v >> (8 * i));
}

// The most bytes a sample's parts can take (a varint of 32 bits takes at most 5).
constexpr size_t kHeadBytes = 4 + 1 + 5 * 5 + 5;    // length, flags, time, camera, counter, change count
constexpr size_t kChangeBytes = 5 + 1 + 5 * 5 + 4;  // index gap, mask, five fields, colour
constexpr size_t kParticleBytes = 5 + 5 + 5 + 4;

// Reads within [pos, end). A failure latches ok to false and further reads yield 0, so callers may
// read several fields in a row and test ok once, before relying on the values.
struct Reader {
  const std::vector<uint8_t>& b;
  size_t pos, end;
  bool ok = true;
  uint8_t byte() {
    if (pos >= end) {
      ok = false;
      return 0;
    }
    return b[pos++];
  }
  uint32_t varint() {
    uint32_t v = 0;
    // Shifts 0, 7, 14, 21 and 28 make five bytes the limit; a fifth byte that still asks for more
    // is an error.
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t c = byte();
      if (!ok) return 0;
      v |= static_cast<uint32_t>(c & 0x7F) << shift;
      if (!(c & 0x80)) return v;
    }
    ok = false;
    return 0;
  }
  int32_t signed_() { return unzig(varint()); }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
    return v;
  }
};

void put_track(uint8_t*& out, const TrackState& c, const TrackState* p) {
  // With no base to subtract from, every field is written whole.
  if (!p) {
    *out++ = kPos | kAngle | kScale | kColour | kAbsolute;
    put_signed(out, c.x);
    put_signed(out, c.y);
    put_varint(out, c.angle);
    put_signed(out, c.sx);
    put_signed(out, c.sy);
    put_u32(out, c.rgba);
    return;
  }
  uint8_t m = 0;
  if (c.x != p->x || c.y != p->y) m |= kPos;
  if (c.angle != p->angle) m |= kAngle;
  if (c.sx != p->sx || c.sy != p->sy) m |= kScale;
  if (c.rgba != p->rgba) m |= kColour;
  *out++ = m;
  // x and y share one mask bit, so both deltas are written even if just one of them moved.
  if (m & kPos) {
    put_signed(out, wrap_sub(c.x, p->x));
    put_signed(out, wrap_sub(c.y, p->y));
  }
  // The difference is taken modulo 65536 and read as signed, which gives the shorter way round:
  // from 65530 to 5 is +11, not -65525.
  if (m & kAngle) put_signed(out, static_cast<int16_t>(static_cast<uint16_t>(c.angle - p->angle)));
  if (m & kScale) {
    put_signed(out, wrap_sub(c.sx, p->sx));
    put_signed(out, wrap_sub(c.sy, p->sy));
  }
  if (m & kColour) put_u32(out, c.rgba);
}

}  // namespace

namespace {

// A keyframe lists just the visible tracks, because the decoder hides all of them first. Otherwise
// a track is listed when it appears, disappears or changes while visible; changes to a hidden one
// are not sent.
bool listed(const TrackState& c, const TrackState& p, bool keyframe) {
  return keyframe ? c.visible : (c.visible != p.visible || (c.visible && !(c == p)));
}

void put_head(const SampleState& cur, const SampleState& prev, bool keyframe, uint8_t*& out) {
  put_u32(out, 0);  // length, filled in by put_tail
  *out++ = keyframe ? 1 : 0;
  if (keyframe) {
    put_varint(out, cur.time_us);
    put_signed(out, cur.cam_x);
    put_signed(out, cur.cam_y);
    put_signed(out, cur.cam_size);
    put_signed(out, cur.counter);
  } else {
    put_varint(out, cur.time_us - prev.time_us);
    put_signed(out, wrap_sub(cur.cam_x, prev.cam_x));
    put_signed(out, wrap_sub(cur.cam_y, prev.cam_y));
    put_signed(out, wrap_sub(cur.cam_size, prev.cam_size));
    put_signed(out, wrap_sub(cur.counter, prev.counter));
  }
}

// Writes how many tracks were skipped since the last listed one. last starts at -1, so tracks 0, 1
// and 5 give gaps 0, 0 and 3.
void put_change(uint8_t*& out, size_t i, int64_t& last, const TrackState& c, const TrackState& p, bool keyframe) {
  put_varint(out, static_cast<uint32_t>(static_cast<int64_t>(i) - last - 1));
  last = static_cast<int64_t>(i);
  // A track that reappears is coded whole: prev took over its values while it was hidden, but the
  // decoder never received them, so a delta would start from different bases on the two sides.
  if (!c.visible)
    *out++ = kHidden;
  else
    put_track(out, c, (keyframe || !p.visible) ? nullptr : &p);
}

size_t tail_bytes(const SampleState& cur) {
  size_t n = 5 + cur.particle_sets.size() * 10;
  for (const auto& set : cur.particle_sets) n += set.count * kParticleBytes;
  return n;
}

// Finishes a sample: particle sets, then the length, then prev's head fields. prev's tracks are
// left to the callers, and its particles are not needed, as particles are never coded against an
// earlier sample.
void put_tail(const SampleState& cur, SampleState& prev, uint8_t* start, uint8_t*& out) {
  put_varint(out, static_cast<uint32_t>(cur.particle_sets.size()));
  for (const auto& set : cur.particle_sets) {
    put_varint(out, set.track);
    put_varint(out, set.count);
    // Positions are deltas from the particle before, starting from 0 in each set, so a set does
    // not depend on the one ahead of it.
    int32_t px = 0, py = 0;
    for (uint32_t k = 0; k < set.count; ++k) {
      const QuantParticle& q = cur.particles[set.first + k];
      put_signed(out, wrap_sub(q.x, px));
      put_signed(out, wrap_sub(q.y, py));
      px = q.x;
      py = q.y;
      put_varint(out, q.size);
      put_u32(out, q.rgba);
    }
  }

  // The length leaves out its own four bytes, so a reader adds it to the position just after them.
  const auto length = static_cast<uint32_t>(out - start - 4);
  for (int i = 0; i < 4; ++i) start[i] = static_cast<uint8_t>(length >> (8 * i));

  prev.time_us = cur.time_us;
  prev.cam_x = cur.cam_x;
  prev.cam_y = cur.cam_y;
  prev.cam_size = cur.cam_size;
  prev.counter = cur.counter;
}

/// The bounds above are what keeps the writes in their room: a sample past them is a fault here.
void check_room(const uint8_t* start, const uint8_t* end, size_t room) {
  if (static_cast<size_t>(end - start) <= room) return;
  std::fprintf(stderr, "replay: a sample of %zu bytes overran its %zu bytes of room\n",
               static_cast<size_t>(end - start), room);
  std::abort();
}

/// Room for at least bytes bytes: one buffer per thread, kept, so a sample allocates nothing
/// once it has grown to the biggest sample.
uint8_t* scratch(size_t bytes) {
  // The returned pointer holds until the next call on the same thread, which may move the buffer.
  thread_local std::vector<uint8_t> buffer;
  if (buffer.size() < bytes) buffer.resize(std::max(bytes, buffer.size() * 2));
  return buffer.data();
}

}  // namespace

namespace {

/// atan(t) for t in [0, 1] to about 1e-9: about the 1/8 turn point when past tan(pi/8), then the
/// series, whose 10th term ends below that there.
[[gnu::always_inline]] inline double atan_unit(double t) {
  double base = 0;
  if (t > 0.41421356237309503) {
    // Uses atan(t) = pi/4 + atan((t - 1) / (t + 1)), which brings t into [-0.4142, 0], where the
    // series converges fast; t = 1 becomes 0 and the result is the base alone.
    t = (t - 1) / (t + 1);
    base = 0.78539816339744831;
  }
  const double u = t * t;
  double p = -1.0 / 19;
  p = p * u + 1.0 / 17;
  p = p * u - 1.0 / 15;
  p = p * u + 1.0 / 13;
  p = p * u - 1.0 / 11;
  p = p * u + 1.0 / 9;
  p = p * u - 1.0 / 7;
  p = p * u + 1.0 / 5;
  p = p * u - 1.0 / 3;
  p = p * u + 1.0;
  return base + t * p;
}

// The float atan2 is off the true angle by about one float step, which is at most 0.003 of a
// 1/65536 turn; an angle nearer than this to a rounding boundary may round either way.
constexpr double kAngleMargin = 1.0 / 32;

}  // namespace

uint16_t quantise_angle(float y, float x) {
  const double ay = std::fabs(static_cast<double>(y)), ax = std::fabs(static_cast<double>(x));
  // Zero, infinite and NaN vectors keep the library's own answers.
  if (ax + ay > 0 && ax + ay < std::numeric_limits<double>::infinity()) {
    // Dividing the smaller side by the larger keeps the argument in [0, 1]; the signs then unfold
    // the result into the right quadrant. signbit also tells -0.0 from 0.0, as atan2 does.
    double a = ay <= ax ? atan_unit(ay / ax) : 1.5707963267948966 - atan_unit(ax / ay);
    if (std::signbit(x)) a = 3.14159265358979323846 - a;
    if (std::signbit(y)) a = -a;
    const double q = a * (65536.0 / (2.0 * kPi));  // off the exact quotient by far less than the margin
    const double r = (q + kRoundingShift) - kRoundingShift;
    // q = 100.25 is 0.25 from the boundary at 100.5, so 100 is taken; q = 100.48 is just 0.02 away
    // and goes to the library. Negative turns wrap in the mask: -16384 becomes 49152.
    if (0.5 - std::fabs(q - r) > kAngleMargin) return static_cast<uint16_t>(static_cast<int64_t>(r) & 0xFFFF);
  }
  const float angle = std::atan2(y, x);
  return quantise_turns(angle / (2.0 * kPi));
}

void encode_sample(const SampleState& cur, SampleState& prev, bool keyframe, std::vector<uint8_t>& out) {
  const size_t room = kHeadBytes + cur.tracks.size() * kChangeBytes + tail_bytes(cur);
  uint8_t* const start = scratch(room);
  uint8_t* p = start;
  put_head(cur, prev, keyframe, p);
  // Growing prev first lets the loops index both track lists alike, also for the first sample.
  if (prev.tracks.size() < cur.tracks.size()) prev.tracks.resize(cur.tracks.size());
  // Count first so the list is written in one pass.
  uint32_t changes = 0;
  for (size_t i = 0; i < cur.tracks.size(); ++i)
    if (listed(cur.tracks[i], prev.tracks[i], keyframe)) ++changes;
  put_varint(p, changes);
  int64_t last = -1;
  for (size_t i = 0; i < cur.tracks.size(); ++i)
    if (listed(cur.tracks[i], prev.tracks[i], keyframe))
      put_change(p, i, last, cur.tracks[i], prev.tracks[i], keyframe);
  put_tail(cur, prev, start, p);
  check_room(start, p, room);
  out.insert(out.end(), start, p);
  // prev takes cur's values without giving up its own buffers.
  std::copy(cur.tracks.begin(), cur.tracks.end(), prev.tracks.begin());
}

// Ascending order matters because the gap is stored unsigned: a repeated index would give -1 and
// be written as 4294967295.
void encode_sample(const SampleState& cur, SampleState& prev, std::span<const uint32_t> changed,
                   std::vector<uint8_t>& out) {
  const size_t room = kHeadBytes + changed.size() * kChangeBytes + tail_bytes(cur);
  uint8_t* const start = scratch(room);
  uint8_t* p = start;
  put_head(cur, prev, false, p);
  if (prev.tracks.size() < cur.tracks.size()) prev.tracks.resize(cur.tracks.size());
  uint32_t changes = 0;
  for (uint32_t i : changed)
    if (listed(cur.tracks[i], prev.tracks[i], false)) ++changes;
  put_varint(p, changes);
  int64_t last = -1;
  for (uint32_t i : changed)
    if (listed(cur.tracks[i], prev.tracks[i], false)) put_change(p, i, last, cur.tracks[i], prev.tracks[i], false);
  put_tail(cur, prev, start, p);
  check_room(start, p, room);
  out.insert(out.end(), start, p);
  // Copied only now, since both passes above compare against the old values.
  for (uint32_t i : changed) prev.tracks[i] = cur.tracks[i];
}

// Returns the offset of the next sample, so an index can hop through the data. time_field is the
// full time for a keyframe and a delta otherwise; the rest of the body is not checked.
size_t skim_sample(const std::vector<uint8_t>& bytes, size_t offset, bool& keyframe, uint32_t& time_field) {
  Reader r{bytes, offset, bytes.size()};
  uint32_t length = r.u32();
  // Comparing with the bytes left avoids an overflowing sum. Two bytes is the least that holds the
  // flags and a time.
  if (!r.ok || length > bytes.size() - r.pos || length < 2) return 0;
  size_t end = r.pos + length;
  r.end = end;
  keyframe = (r.byte() & 1) != 0;
  time_field = r.varint();
  return r.ok ? end : 0;
}

// A return of 0 may leave s partly updated, so decoding must then resume from a keyframe.
size_t decode_sample(const std::vector<uint8_t>& bytes, size_t offset, size_t track_count, SampleState& s,
                     bool* was_keyframe) {
  Reader r{bytes, offset, bytes.size()};
  uint32_t length = r.u32();
  if (!r.ok || length > bytes.size() - r.pos || length < 2) return 0;
  const size_t end = r.pos + length;
  // From here on a read past this sample fails instead of running into the next one.
  r.end = end;
  const bool key = (r.byte() & 1) != 0;
  if (was_keyframe) *was_keyframe = key;
  if (s.tracks.size() != track_count) s.tracks.resize(track_count);
  if (key) {
    s.time_us = r.varint();
    s.cam_x = r.signed_();
    s.cam_y = r.signed_();
    s.cam_size = r.signed_();
    s.counter = r.signed_();
    for (TrackState& t : s.tracks) t.visible = false;
  } else {
    s.time_us += r.varint();
    s.cam_x = wrap_add(s.cam_x, r.signed_());
    s.cam_y = wrap_add(s.cam_y, r.signed_());
    s.cam_size = wrap_add(s.cam_size, r.signed_());
    s.counter = wrap_add(s.counter, r.signed_());
  }

  const uint32_t changes = r.varint();
  // Indexes strictly rise, so there cannot be more changes than tracks.
  if (!r.ok || changes > track_count) return 0;
  int64_t index = -1;
  for (uint32_t k = 0; k < changes; ++k) {
    // The 64-bit index takes a gap of any 32-bit size without wrapping back into range.
    index += static_cast<int64_t>(r.varint()) + 1;
    if (!r.ok || index >= static_cast<int64_t>(track_count)) return 0;
    TrackState& t = s.tracks[static_cast<size_t>(index)];
    const uint8_t m = r.byte();
    if (m & kHidden) {
      t.visible = false;
      continue;
    }
    if (m & kAbsolute) {
      t.x = r.signed_();
      t.y = r.signed_();
      t.angle = static_cast<uint16_t>(r.varint());
      t.sx = r.signed_();
      t.sy = r.signed_();
      t.rgba = r.u32();
      t.visible = true;
      continue;
    }
    if (!t.visible) return 0;  // a delta needs a visible base
    if (m & kPos) {
      t.x = wrap_add(t.x, r.signed_());
      t.y = wrap_add(t.y, r.signed_());
    }
    if (m & kAngle) t.angle = static_cast<uint16_t>(t.angle + static_cast<uint16_t>(r.signed_()));
    if (m & kScale) {
      t.sx = wrap_add(t.sx, r.signed_());
      t.sy = wrap_add(t.sy, r.signed_());
    }
    if (m & kColour) t.rgba = r.u32();
  }

  const uint32_t sets = r.varint();
  if (!r.ok || sets > track_count) return 0;
  // Unlike tracks, particles do not carry over: a sample without sets clears them.
  s.particle_sets.clear();
  s.particles.clear();
  for (uint32_t k = 0; k < sets; ++k) {
    SampleState::ParticleSet set;
    set.track = r.varint();
    set.count = r.varint();
    if (!r.ok || set.track >= track_count || set.count > (end - r.pos)) return 0;  // >= 1 byte each
    set.first = static_cast<uint32_t>(s.particles.size());
    int32_t px = 0, py = 0;
    // No check per particle is needed: count is bounded by the bytes left, and a failed read stays
    // latched for the test at the end.
    for (uint32_t n = 0; n < set.count; ++n) {
      QuantParticle q;
      q.x = px = wrap_add(px, r.signed_());
      q.y = py = wrap_add(py, r.signed_());
      q.size = static_cast<uint16_t>(r.varint());
      q.rgba = r.u32();
      s.particles.push_back(q);
    }
    s.particle_sets.push_back(set);
  }
  // Leftover bytes count as an error too, as they mean the fields were not read as they were
  // written.
  if (!r.ok || r.pos != end) return 0;
  return end;
}

}  // namespace bc::replay
