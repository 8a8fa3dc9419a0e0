/*
 * Plays a recorded Replay back as live objects in a World. The stage's constructor builds one
 * inactive object per track under a common root, and show() then poses them for a given time. For
 * that it seeks two cursors, one to the sample at that time and one to the sample after, and
 * blends the two states into the camera view, transforms, colours and particle dots. Arrays
 * indexed by track number tie the decoded states to the objects, and track_position() answers from
 * what the last show() left in them.
 */
#include "engine/replay/replay_stage.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "engine/replay/replay_particles.h"
#include "engine/replay/replay_recorder.h"

namespace bc::replay {
namespace {

// Matches by the text shape_name() gives each shape; a name that fits none falls back to Box.
SpriteShape shape_of(const std::string& name) {
  for (SpriteShape s : {SpriteShape::Box, SpriteShape::RoundedBox, SpriteShape::Circle, SpriteShape::Capsule,
                        SpriteShape::Polygon, SpriteShape::Line})
    if (name == shape_name(s)) return s;
  return SpriteShape::Box;
}

// A full turn is 65536 steps, so 16384 gives 90 degrees.
float angle_of(uint16_t a) { return static_cast<float>(a) * (360.0f / 65536.0f); }

// Two samples less than this apart in time count as the same moment (clock rounding).
constexpr double kSameMomentUs = 50;

}  // namespace

// An index past the end is clamped to the last sample. Each decode works on the state the one
// before left in s_, so samples have to be decoded in order with none skipped.
bool ReplayCursor::seek(size_t i) {
  if (r_->sample_count() == 0) return false;
  i = std::min(i, r_->sample_count() - 1);
  if (i == index_) return true;
  size_t from;
  // An index_ of -1 means nothing is decoded yet. Testing i > index_ first keeps the unsigned
  // subtraction from wrapping.
  if (index_ != static_cast<size_t>(-1) && i > index_ && i - index_ < static_cast<size_t>(kKeyframeEvery)) {
    from = index_ + 1;
  } else {
    // Going back or far ahead restarts at the nearest multiple of kKeyframeEvery at or below i. If
    // that were 60, a seek from 130 to 125 would decode 120 to 125, while one from 130 to 150
    // would decode only 131 to 150.
    from = i - i % static_cast<size_t>(kKeyframeEvery);
  }
  for (size_t k = from; k <= i; ++k)
    if (decode_sample(r_->stream, r_->sample_offsets[k], r_->tracks.size(), s_) == 0) {
      log::error("replay: sample ", k, " does not decode; the view stays at sample ", index_);
      return false;
    }
  index_ = i;
  return true;
}

ReplayStage::ReplayStage(World& world, const Replay& replay) : world_(world), replay_(replay), a_(replay), b_(replay) {
  GameObject* root = world.create_object("Replay Stage");
  root->layer = kReplayLayer;
  root_ = root;
  const size_t n = replay.tracks.size();
  objects_.resize(n);
  sprites_.assign(n, nullptr);
  particles_.assign(n, nullptr);
  shown_at_.assign(n, Vec2{});
  shown_.assign(n, false);
  // Made in the originals' creation order, so equal sorting keys draw in the same order.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  // Being stable, the sort leaves tracks with the same creation index in track order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t x, size_t y) { return replay.tracks[x].created < replay.tracks[y].created; });
  for (size_t i : order) {
    const TrackLook& t = replay.tracks[i];
    GameObject* o = world.create_object(t.name.empty() ? "track" : t.name, &root->transform());
    o->layer = kReplayLayer;
    o->set_active(false);
    // Stored under the track number, not the sorted position, because samples refer to tracks by
    // number.
    objects_[i] = o;
    if (t.kind == TrackKind::Particles) {
      auto* p = o->add_component<ReplayParticles>();
      p->boxes = t.shape == "box";
      p->sorting_layer = t.sorting_layer;
      p->order_in_layer = t.order_in_layer;
      particles_[i] = p;
      // The track's entry in sprites_ stays null, which is how show() knows not to pose it as a
      // sprite.
      continue;
    }
    auto* s = o->add_component<SpriteRenderer>();
    s->shape = shape_of(t.shape);
    s->size = t.size;
    s->pivot = t.pivot;
    s->corner_radius = t.corner_radius;
    s->points = t.points;
    s->line_width = t.line_width;
    s->outline_color = t.outline_color;
    s->outline_width = t.outline_width;
    s->image = t.image;
    s->flip_x = t.flip_x;
    s->flip_y = t.flip_y;
    s->sorting_layer = t.sorting_layer;
    s->order_in_layer = t.order_in_layer;
    sprites_[i] = s;
  }
}

ReplayStage::~ReplayStage() {
  // The track objects are children of this root, so it is the only one handled here; the Ref is
  // checked as the root may already be gone.
  if (GameObject* r = root_.get()) world_.destroy(r);
}

void ReplayStage::set_visible(bool visible) {
  // Switches the root alone; the tracks' own active flags stay as show() set them.
  if (GameObject* r = root_.get()) r->set_active(visible);
}

// Blends in the recorded integer units and scales to world units at the end. With b null or f zero
// the track gets exactly state a.
void ReplayStage::pose_sprite(size_t track, const TrackState& a, const TrackState* b, float f) {
  GameObject* o = objects_[track].get();
  if (!o) return;
  float x = static_cast<float>(a.x), y = static_cast<float>(a.y), ang = angle_of(a.angle);
  float sx = static_cast<float>(a.sx), sy = static_cast<float>(a.sy);
  Color c = unpack_rgba(a.rgba);
  if (b && f > 0) {
    x += (static_cast<float>(b->x) - x) * f;
    y += (static_cast<float>(b->y) - y) * f;
    // The 16-bit difference read as signed turns the short way round. From 65000 to 500 it is 1036
    // steps, about 5.7 degrees forward, instead of nearly a whole turn back.
    ang +=
        static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(b->angle - a.angle))) * (360.0f / 65536.0f) * f;
    sx += (static_cast<float>(b->sx) - sx) * f;
    sy += (static_cast<float>(b->sy) - sy) * f;
    c = Color::lerp(c, unpack_rgba(b->rgba), f);
  }
  Transform& tr = o->transform();
  Vec2 p{x * kPositionUnit, y * kPositionUnit};
  tr.set_local_position({p.x, p.y, 0});
  tr.set_local_rotation(Quat::from_z_deg(ang));
  tr.set_local_scale({sx * kScaleUnit, sy * kScaleUnit, 1});
  if (sprites_[track]) sprites_[track]->color = c;
  shown_at_[track] = p;
}

// With no samples, or when the sample at t does not decode, it returns before touching any object.
void ReplayStage::show(double t) {
  if (replay_.sample_count() == 0) return;
  const size_t i = replay_.sample_at(t);
  if (!a_.seek(i)) return;
  const bool has_next = i + 1 < replay_.sample_count();
  // The fraction of the way to the next sample: with samples at 1000000 and 1020000 microseconds,
  // t = 1.005 gives 0.25. It stays 0 at the last sample and when the two times are too close to
  // divide by.
  float f = 0;
  if (has_next) {
    b_.seek(i + 1);
    const double ta = replay_.sample_time_us[i], tb = replay_.sample_time_us[i + 1];
    const double now = t * 1e6;
    if (tb - ta > kSameMomentUs && now - ta > kSameMomentUs)
      f = static_cast<float>(std::clamp((now - ta) / (tb - ta), 0.0, 1.0));
  }
  const SampleState& sa = a_.state();
  const SampleState* sb = has_next && f > 0 ? &b_.state() : nullptr;

  camera_.centre = {static_cast<float>(sa.cam_x) * kPositionUnit, static_cast<float>(sa.cam_y) * kPositionUnit};
  camera_.size = static_cast<float>(sa.cam_size) * kPositionUnit;
  if (sb) {
    Vec2 cb{static_cast<float>(sb->cam_x) * kPositionUnit, static_cast<float>(sb->cam_y) * kPositionUnit};
    camera_.centre = camera_.centre + (cb - camera_.centre) * f;
    camera_.size += (static_cast<float>(sb->cam_size) * kPositionUnit - camera_.size) * f;
  }

  for (size_t k = 0; k < sprites_.size(); ++k) {
    GameObject* o = objects_[k].get();
    if (!o) continue;
    const TrackState& ta = sa.tracks[k];
    const bool visible = ta.visible;
    // Compared first so that set_active() is called only on a change.
    if (o->active_self() != visible) o->set_active(visible);
    shown_[k] = visible;
    if (!visible || !sprites_[k]) continue;
    // A track that is hidden in the next sample holds its present pose until then, as there is no
    // visible state to blend towards.
    const TrackState* tb = sb && sb->tracks[k].visible ? &sb->tracks[k] : nullptr;
    pose_sprite(k, ta, tb, f);
  }

  // Every system is emptied first, since one without a set in this sample would otherwise keep its
  // old dots.
  for (ReplayParticles* p : particles_)
    if (p) p->dots.clear();
  for (const auto& set : sa.particle_sets) {
    ReplayParticles* p = particles_[set.track];
    if (!p) continue;
    // Dots are paired by their place in the set, so the next sample's set is used only if its
    // count is equal; otherwise the dots stay where this sample has them.
    const SampleState::ParticleSet* other = nullptr;
    if (sb)
      for (const auto& s : sb->particle_sets)
        if (s.track == set.track && s.count == set.count) other = &s;
    for (uint32_t n = 0; n < set.count; ++n) {
      const QuantParticle& q = sa.particles[set.first + n];
      Vec2 pos{static_cast<float>(q.x) * kParticleUnit, static_cast<float>(q.y) * kParticleUnit};
      float size = static_cast<float>(q.size) * kParticleUnit;
      Color c = unpack_rgba(q.rgba);
      if (other) {
        const QuantParticle& r = sb->particles[other->first + n];
        pos = pos + (Vec2{static_cast<float>(r.x) * kParticleUnit, static_cast<float>(r.y) * kParticleUnit} - pos) * f;
        size += (static_cast<float>(r.size) * kParticleUnit - size) * f;
        c = Color::lerp(c, unpack_rgba(r.rgba), f);
      }
      p->dots.push_back({pos, size, c});
    }
    // A particle track reports its first dot, after blending, as its position.
    if (!p->dots.empty()) shown_at_[set.track] = p->dots.front().position;
  }
}

// Returns false and leaves out untouched when the number is out of range or the last show() had
// the track hidden.
bool ReplayStage::track_position(size_t track, Vec2& out) const {
  if (track >= shown_.size() || !shown_[track]) return false;
  out = shown_at_[track];
  return true;
}

// Returns the lowest matching track number, or -1; one renderer can own several tracks, as a
// changed look starts a new one.
int ReplayStage::find_track(std::string_view tag, std::string_view name) const {
  for (size_t i = 0; i < replay_.tracks.size(); ++i)
    if (replay_.tracks[i].tag == tag && replay_.tracks[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace bc::replay
