#include "engine/replay/replay_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_registry.h"
#include "engine/render/sprite_renderer.h"

namespace bc::replay {
namespace {

constexpr size_t kSamplesAhead = 4096;  // about 80 s at 50 samples a second
constexpr size_t kStreamAhead = 1u << 20;
constexpr size_t kSampleHeadroom = 256u << 10;  // more than the biggest sample
constexpr size_t kSoundsAhead = 64;
constexpr size_t kMaxTracks = 50000;

const char* particle_shape_name(ParticleShape s) { return s == ParticleShape::Box ? "box" : "circle"; }

TrackLook look_of_sprite(const SpriteRenderer& s) {
  TrackLook t;
  t.kind = TrackKind::Sprite;
  t.created = s.creation_index();
  t.shape = shape_name(s.shape);
  t.size = s.size;
  t.pivot = s.pivot;
  t.corner_radius = s.corner_radius;
  t.points = s.points;
  t.line_width = s.line_width;
  t.outline_color = s.outline_color;
  t.outline_width = s.outline_width;
  t.image = s.image;
  t.flip_x = s.flip_x;
  t.flip_y = s.flip_y;
  t.sorting_layer = s.sorting_layer;
  t.order_in_layer = s.order_in_layer;
  return t;
}

// Layer names are short: a plain loop beats a call into the library for every sprite.
bool same_text(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

/// The drawn look changed in a way the per-sample fields do not carry.
template <class Look>
[[gnu::always_inline]] inline bool look_changed(const Look& t, const SpriteRenderer& s) {
  return t.order_in_layer != s.order_in_layer || !(t.size == s.size) || t.shape != s.shape || t.flip_x != s.flip_x ||
         t.flip_y != s.flip_y || !same_text(t.sorting_layer, s.sorting_layer);
}

static_assert(offsetof(Affine2, ay) == offsetof(Affine2, ax) + sizeof(Vec2), "the axes are compared as one run");

/// The sprite's world frame as drawn: position, the angle of its x axis and signed scales.
TrackState pose_of(const Affine2& m) {
  TrackState s;
  s.x = quantise(m.t.x, kPositionUnit);
  s.y = quantise(m.t.y, kPositionUnit);
  float lx = m.ax.length();
  float sy = 0;
  if (lx > 1e-9f) {
    s.angle = quantise_angle(m.ax.y, m.ax.x);
    sy = Vec2::cross(m.ax, m.ay) / lx;
  } else {
    s.angle = quantise_angle(-m.ay.x, m.ay.y);
    sy = m.ay.length();
  }
  s.sx = quantise(lx, kScaleUnit);
  s.sy = quantise(sy, kScaleUnit);
  s.visible = true;
  return s;
}

// A sprite's drawn fields as bytes: its layer name (the string's own bytes, which hold the text
// when it is short), creation index, order, shape, flips, size, pivot, colour, corner radius. Equal bytes
// mean equal fields; padding or bytes past a name's end that differ only cost a full look.
const unsigned char* look_bytes(const SpriteRenderer& s) {
  return reinterpret_cast<const unsigned char*>(&s.sorting_layer);
}

/// The look bytes can stand for the fields: they are one run of the expected length and the
/// layer name's text lies inside them.
bool look_in_bytes(const SpriteRenderer& s, size_t expected) {
  const auto* begin = look_bytes(s);
  const auto* end = reinterpret_cast<const unsigned char*>(&s.corner_radius + 1);
  const auto* text = reinterpret_cast<const unsigned char*>(s.sorting_layer.data());
  const auto* name = reinterpret_cast<const unsigned char*>(&s.sorting_layer);
  return end - begin == static_cast<std::ptrdiff_t>(expected) && text >= name &&
         text + s.sorting_layer.size() < name + sizeof(std::string);
}

// Sixteen bytes as one value: compared two words at a time.
using Chunk = uint64_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Chunk chunk_at(const unsigned char* p) {
  Chunk c;
  std::memcpy(&c, p, sizeof c);
  return c;
}

[[gnu::always_inline]] inline uint64_t word_at(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

/// Whole-chunk compare, unrolled, without a branch per chunk; b is 16-byte aligned.
template <size_t N, size_t... I>
[[gnu::always_inline]] inline bool same_chunks(const unsigned char* a, const unsigned char* b,
                                               std::index_sequence<I...>) {
  b = static_cast<const unsigned char*>(__builtin_assume_aligned(b, sizeof(Chunk)));
  Chunk d = chunk_at(a) ^ chunk_at(b);
  ((d |= chunk_at(a + sizeof(Chunk) * (I + 1)) ^ chunk_at(b + sizeof(Chunk) * (I + 1))), ...);
  uint64_t tail = 0;
  if constexpr (N % sizeof(Chunk) != 0) tail = word_at(a + N - 8) ^ word_at(b + N - 8);
  return (d[0] | d[1] | tail) == 0;
}

template <size_t N>
[[gnu::always_inline]] inline bool same_bytes(const unsigned char* a, const unsigned char* b) {
  static_assert(N >= sizeof(Chunk) && N % 8 == 0 && N % sizeof(Chunk) <= 8);
  return same_chunks<N>(a, b, std::make_index_sequence<N / sizeof(Chunk) - 1>{});
}

}  // namespace

ReplayRecorder::ReplayRecorder(World& world) : world_(world) {}

ReplayRecorder::~ReplayRecorder() {
  // Systems go in any order when a World closes: the audio system may be gone already.
  if (AudioSystem* audio = audio_.get()) audio->set_effect_listener(nullptr);
}

void ReplayRecorder::start(ReplayHeader header) {
  if (!enabled) return;
  replay_ = Replay{};
  replay_.header = std::move(header);
  replay_.stream.reserve(kStreamAhead);
  replay_.sample_offsets.reserve(kSamplesAhead);
  replay_.sample_time_us.reserve(kSamplesAhead);
  replay_.sounds.reserve(kSoundsAhead * 8);
  cur_ = SampleState{};
  prev_ = SampleState{};
  shown_at_.clear();
  shown_count_ = 0;
  changed_.clear();
  known_.clear();
  knowns_.clear();
  seen_.clear();
  clip_ids_.clear();
  pending_sounds_.resize(kSoundsAhead);
  pending_count_ = 0;
  recording_ = true;
  first_pending_ = true;
  last_steps_ = world_.physics_steps();
  start_time_ = world_.unscaled_time();
  audio_ = world_.system<AudioSystem>();
  if (AudioSystem* audio = audio_.get())
    audio->set_effect_listener([this](const std::string& clip, float volume) {
      if (!recording_) return;
      if (pending_count_ == pending_sounds_.size()) pending_sounds_.emplace_back();
      PendingSound& p = pending_sounds_[pending_count_++];
      p.clip.assign(clip);
      p.volume = volume;
    });
}

void ReplayRecorder::stop() {
  recording_ = false;
  if (AudioSystem* audio = audio_.get()) audio->set_effect_listener(nullptr);
}

size_t ReplayRecorder::memory_bytes() const {
  auto tracks = [](const SampleState& s) {
    return s.tracks.capacity() * sizeof(TrackState) + s.particles.capacity() * sizeof(QuantParticle) +
           s.particle_sets.capacity() * sizeof(SampleState::ParticleSet);
  };
  return replay_.stream.capacity() + replay_.sample_offsets.capacity() * 4 + replay_.sample_time_us.capacity() * 4 +
         replay_.sounds.capacity() * sizeof(SoundEvent) + replay_.tracks.capacity() * sizeof(TrackLook) + tracks(cur_) +
         tracks(prev_) + known_.size() * 32 + knowns_.capacity() * sizeof(Known) +
         (shown_at_.capacity() + changed_.capacity()) * 4;
}

void ReplayRecorder::render() {
  if (!recording_) return;
  const uint64_t steps = world_.physics_steps();
  if (!first_pending_ && steps == last_steps_) return;
  first_pending_ = false;
  last_steps_ = steps;
  capture();
}

void ReplayRecorder::reserve_tracks(size_t renderers) {
  const size_t n = renderers + renderers / 4;
  replay_.tracks.reserve(n);
  cur_.tracks.reserve(n);
  prev_.tracks.reserve(n);
  shown_at_.reserve(n);
  knowns_.reserve(n);
  known_.reserve(n);
}

uint32_t ReplayRecorder::track_for(const Renderer& r, bool is_sprite) {
  auto it = known_.find(r.creation_index());
  if (it != known_.end()) {
    if (!is_sprite) return it->second;
    const auto& s = static_cast<const SpriteRenderer&>(r);
    if (!look_changed(knowns_[it->second], s)) return it->second;
    // A new look is a new track; the old one is hidden from here on.
  }
  TrackLook look;
  if (is_sprite) {
    look = look_of_sprite(static_cast<const SpriteRenderer&>(r));
  } else {
    const auto& p = static_cast<const ParticleSystem&>(r);
    look.kind = TrackKind::Particles;
    look.created = p.creation_index();
    look.shape = particle_shape_name(p.particle_shape);
    look.sorting_layer = p.sorting_layer;
    look.order_in_layer = p.order_in_layer;
  }
  look.name = r.game_object().name;
  look.tag = r.game_object().tag;
  const auto id = static_cast<uint32_t>(replay_.tracks.size());
  replay_.tracks.push_back(std::move(look));
  cur_.tracks.emplace_back();
  shown_at_.push_back(0);
  uint32_t index;
  if (it != known_.end()) {
    index = it->second;
  } else {
    index = static_cast<uint32_t>(knowns_.size());
    knowns_.emplace_back();
    known_.emplace(r.creation_index(), index);
  }
  Known& k = knowns_[index];
  k = Known{};
  k.track = id;
  k.sprite = is_sprite;
  if (is_sprite) {
    const auto& s = static_cast<const SpriteRenderer&>(r);
    k.shape = s.shape;
    k.size = s.size;
    k.order_in_layer = s.order_in_layer;
    k.flip_x = s.flip_x;
    k.flip_y = s.flip_y;
    k.sorting_layer = s.sorting_layer;
  }
  return index;
}

void ReplayRecorder::show(uint32_t track, const TrackState& st, uint32_t stamp) {
  // cur_ holds the last sample's states (the encoder left prev_ equal to it): only tracks that
  // differ from it need looking at when the sample is coded.
  TrackState& c = cur_.tracks[track];
  if (!(c == st)) {
    c = st;
    changed_.push_back(track);
  }
  if (shown_at_[track] != stamp) {
    if (shown_at_[track] == stamp - 1) ++shown_again_;
    shown_at_[track] = stamp;
    ++shown_now_;
  }
}

template <bool kPosesKept, bool kDestroys>
[[gnu::always_inline]] inline size_t ReplayRecorder::still_run(size_t i, const RenderRegistry& reg, uint32_t stamp,
                                                               bool& look_kept) {
  // Plain pointers: nothing here grows the arrays, and the loop keeps them in registers.
  Renderer* const* renderers = reg.renderers.data();
  const RenderRegistry::Seen* pass = reg.seen.data();
  const Seen* slots = seen_.data();
  uint32_t* shown_at = shown_at_.data();
  const size_t n = reg.renderers.size();
  const size_t first = i;
  look_kept = false;
  for (; i < n; ++i) {
    const Seen& seen = slots[i];
    const Renderer* r = renderers[i];
    if (seen.still_of != r) break;
    // The look bytes hold the creation index: equal bytes are the very sprite noted here.
    if (!same_bytes<kLookBytes>(look_bytes(static_cast<const SpriteRenderer&>(*r)), seen.look)) break;
    const GameObject& o = *seen.object;
    // Shown last sample with these same inputs: its state in cur_ is the one show() would give.
    uint32_t& shown = shown_at[seen.track];
    if ((kPosesKept ? pass[i].pose : o.transform().world_version()) != seen.pose_version ||
        (kDestroys && o.destroying()) || o.layer == kReplayLayer || shown != stamp - 1) {
      look_kept = true;
      break;
    }
    shown = stamp;
  }
  shown_now_ += i - first;
  shown_again_ += i - first;
  return i;
}

template <bool kPosesKept, bool kDestroys>
void ReplayRecorder::sample_slots(const RenderRegistry& reg, uint32_t stamp) {
  const size_t n = reg.renderers.size();
  for (size_t i = 0; i < n; ++i) {
    bool look_kept = false;
    i = still_run<kPosesKept, kDestroys>(i, reg, stamp, look_kept);
    if (i == n) break;
    Seen& seen = seen_[i];
    if (look_kept)
      sample_kept_look(static_cast<const SpriteRenderer&>(*reg.renderers[i]), seen, reg.seen[i], stamp, kDestroys);
    else
      sample_renderer(*reg.renderers[i], seen, reg, i, stamp, kDestroys);
  }
}

void ReplayRecorder::capture() {
  if (replay_.stream.size() > kMaxStreamBytes || replay_.tracks.size() > kMaxTracks) {
    log::info("replay: recording stopped at ", replay_.stream.size() / 1024, " KB and ", replay_.sample_count(),
              " samples (", replay_.tracks.size(), " tracks); the replay keeps what it has");
    stop();
    return;
  }
  const uint32_t sample = static_cast<uint32_t>(replay_.sample_count());
  if (sample == 0) {
    replay_.header.first_frame = world_.frame_count();
    start_time_ = world_.unscaled_time();  // times count from the first sample
  }
  double t = (world_.unscaled_time() - start_time_) * 1e6;
  cur_.time_us = static_cast<uint32_t>(std::clamp(std::llround(t), 0LL, static_cast<long long>(UINT32_MAX)));
  if (Camera* cam = Camera::main(world_)) {
    Vec3 p = cam->transform().position();
    cur_.cam_x = quantise(p.x, kPositionUnit);
    cur_.cam_y = quantise(p.y, kPositionUnit);
    cur_.cam_size = quantise(cam->orthographic_size, kPositionUnit);
    if (sample == 0) replay_.header.background = cam->background_color;
  }
  cur_.counter = counter_source ? counter_source() : 0;

  const uint32_t stamp = sample + 1;
  changed_.clear();
  shown_now_ = shown_again_ = 0;
  cur_.particle_sets.clear();
  cur_.particles.clear();
  const RenderRegistry& reg = registry_of(world_);
  const auto& renderers = reg.renderers;
  seen_.resize(renderers.size());
  const size_t n = renderers.size();
  if (replay_.tracks.empty()) reserve_tracks(n);
  // Most frames nothing is being destroyed and nothing moved since the visibility pass: then a
  // still sprite's object and transform need not be read for those (its pose version is the
  // one the pass kept, in the registry's dense array).
  const bool destroys = world_.destroys_pending();
  const bool poses_kept = reg.poses_as_at_pass();
  if (destroys) {
    if (poses_kept)
      sample_slots<true, true>(reg, stamp);
    else
      sample_slots<false, true>(reg, stamp);
  } else {
    if (poses_kept)
      sample_slots<true, false>(reg, stamp);
    else
      sample_slots<false, false>(reg, stamp);
  }

  // Grown here in big steps up to a fixed ceiling, rather than doubled by the vector.
  auto& stream = replay_.stream;
  if (stream.capacity() - stream.size() < kSampleHeadroom)
    stream.reserve(std::min(std::max(stream.capacity() * 2, stream.size() + kStreamAhead), kStreamCapacityLimit));
  // Tracks shown last sample and not now are hidden.
  // Tracks shown last sample and not now are hidden; when every one of them is shown again
  // there is nothing to look for.
  if (shown_again_ != shown_count_)
    for (size_t t = 0; t < cur_.tracks.size(); ++t)
      if (cur_.tracks[t].visible && shown_at_[t] != stamp) {
        cur_.tracks[t].visible = false;
        changed_.push_back(static_cast<uint32_t>(t));
      }
  shown_count_ = shown_now_;
  const bool keyframe = sample % kKeyframeEvery == 0;
  replay_.sample_offsets.push_back(static_cast<uint32_t>(replay_.stream.size()));
  if (keyframe) {
    encode_sample(cur_, prev_, true, replay_.stream);
  } else {
    std::sort(changed_.begin(), changed_.end());
    encode_sample(cur_, prev_, changed_, replay_.stream);
  }
  replay_.sample_time_us.push_back(cur_.time_us);
  take_sounds(sample);
}

void ReplayRecorder::sample_renderer(Renderer& r, Seen& seen, const RenderRegistry& reg, size_t i, uint32_t stamp,
                                     bool destroys) {
  const uint64_t created = r.creation_index();
  // The renderer seen here last sample: its object is the one noted then (one line less to read).
  const bool same = seen.created == created;
  const GameObject& o = same ? *seen.object : r.game_object();
  if ((destroys && o.destroying()) || o.layer == kReplayLayer) return;
  uint32_t was = kCannotRedraw;
  bool found = false;
  if (same) {
    if (seen.known == kCannotRedraw) return;  // a renderer kind we cannot redraw
    was = seen.known;
    found = true;
  } else if (auto it = known_.find(created); it != known_.end()) {
    was = it->second;
    found = true;
  }
  const bool sprite = found ? knowns_[was].sprite : dynamic_cast<const SpriteRenderer*>(&r) != nullptr;
  if (!sprite && !found && !dynamic_cast<const ParticleSystem*>(&r)) {
    seen.created = created;
    seen.object = &o;
    seen.known = kCannotRedraw;
    seen.still_of = nullptr;
    return;
  }
  const uint32_t index = found && (!sprite || !look_changed(knowns_[was], static_cast<const SpriteRenderer&>(r)))
                             ? was
                             : track_for(r, sprite);
  // Field by field: the look bytes are written by remember() only when they will be read.
  seen.created = created;
  seen.object = &o;
  seen.known = index;
  seen.still_of = nullptr;
  if (!sprite) {
    sample_particles(static_cast<const ParticleSystem&>(r), knowns_[index].track, stamp);
    return;
  }
  const auto& s = static_cast<const SpriteRenderer&>(r);
  const uint64_t version = sample_sprite(s, reg.seen[i], index, stamp);
  remember(seen, s, knowns_[index].track, version);
}

void ReplayRecorder::sample_kept_look(const SpriteRenderer& s, Seen& seen, const RenderRegistry::Seen& pass,
                                      uint32_t stamp, bool destroys) {
  const GameObject& o = *seen.object;
  if ((destroys && o.destroying()) || o.layer == kReplayLayer) return;
  // The look bytes, the track and the renderer noted stay as they are.
  seen.pose_version = sample_sprite(s, pass, seen.known, stamp);
}

uint64_t ReplayRecorder::sample_sprite(const SpriteRenderer& s, const RenderRegistry::Seen& pass, uint32_t index,
                                       uint32_t stamp) {
  Known& known = knowns_[index];
  const uint64_t version = s.transform().world_version();
  if (!known.pose_valid || known.pose_version != version) {
    // A new version often brings the same frame (a resting body written back each step):
    // the angle and scales then need no working out again.
    // The visibility pass keeps the frame of a sprite it does not test each pass; at the same
    // world version (unique across transforms) it is the very frame worked out again here.
    const Affine2 frame =
        pass.kept && pass.pose == version && pass.transform == &s.transform() ? pass.frame : Affine2::of(s.transform());
    if (!known.pose_valid || std::memcmp(&frame, &known.frame, sizeof frame) != 0) {
      // Moved without turning or scaling (bit for bit the same axes): only the position is new.
      if (known.pose_valid && std::memcmp(&frame.ax, &known.frame.ax, 2 * sizeof(Vec2)) == 0) {
        known.pose.x = quantise(frame.t.x, kPositionUnit);
        known.pose.y = quantise(frame.t.y, kPositionUnit);
      } else {
        known.pose = pose_of(frame);
      }
      known.frame = frame;
    }
    known.pose_version = version;
    known.pose_valid = true;
  }
  uint32_t bits[4];
  static_assert(sizeof(bits) == sizeof(s.color));
  std::memcpy(bits, &s.color, sizeof(bits));
  if (!known.rgba_valid || std::memcmp(bits, known.colour_bits, sizeof(bits)) != 0) {
    std::memcpy(known.colour_bits, bits, sizeof(bits));
    known.rgba = pack_rgba(s.color);
    known.rgba_valid = true;
  }
  TrackState st = known.pose;
  st.rgba = known.rgba;
  show(known.track, st, stamp);
  return version;
}

void ReplayRecorder::sample_particles(const ParticleSystem& ps, uint32_t track, uint32_t stamp) {
  if (ps.particles().empty()) return;
  TrackState shown;
  shown.visible = true;
  show(track, shown, stamp);
  SampleState::ParticleSet set{track, static_cast<uint32_t>(cur_.particles.size()), 0};
  for (const Particle& p : ps.particles()) {
    float f = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    float size = p.start_size * ps.size_over_lifetime.lerp(f);
    Color c = p.start_color;
    Color g = Color::lerp(ps.color_over_lifetime.a, ps.color_over_lifetime.b, f);
    c = {c.r * g.r, c.g * g.g, c.b * g.b, c.a * g.a};
    if (size <= 0 || c.a <= 0) continue;
    Vec2 w = ps.world_position(p);
    QuantParticle q;
    q.x = quantise(w.x, kParticleUnit);
    q.y = quantise(w.y, kParticleUnit);
    q.size = static_cast<uint16_t>(std::clamp(quantise(size, kParticleUnit), 0, 65535));
    q.rgba = pack_rgba(c);
    cur_.particles.push_back(q);
    ++set.count;
  }
  if (set.count > 0) cur_.particle_sets.push_back(set);
}

void ReplayRecorder::remember(Seen& seen, const SpriteRenderer& s, uint32_t track, uint64_t pose_version) {
  if (!look_in_bytes(s, kLookBytes)) return;
  seen.still_of = &s;
  seen.track = track;
  seen.pose_version = pose_version;
  std::memcpy(seen.look, look_bytes(s), kLookBytes);
}

void ReplayRecorder::take_sounds(uint32_t sample) {
  for (size_t i = 0; i < pending_count_; ++i) {
    const PendingSound& p = pending_sounds_[i];
    auto it = clip_ids_.find(p.clip);
    uint32_t id;
    if (it != clip_ids_.end()) {
      id = it->second;
    } else {
      id = static_cast<uint32_t>(replay_.clips.size());
      replay_.clips.push_back(p.clip);
      clip_ids_.emplace(p.clip, id);
    }
    replay_.sounds.push_back({sample, id, p.volume});
  }
  pending_count_ = 0;
}

}  // namespace bc::replay
