/*
 * Runs tweens: timed changes of an object's transform or colour, or of a bare number. The makers
 * build a TweenState and hand it to the TweenSystem; the returned Tween keeps only the system and
 * an id, and looks the state up on every call. Each frame step() uses up the delay, begin() fixes
 * the start value, and apply() writes the blended value and calls on_update. Ending a tween just
 * sets a flag; the state is erased after the frame's loop, so references held during callbacks
 * stay valid.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/color_target.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace bc {

// Value writes to no object; its number goes to on_update alone.
enum class TweenKind { Position, LocalPosition, Scale, RotationZ, Value, Color, Alpha };

struct TweenState {
  uint64_t id = 0;
  TweenKind kind = TweenKind::Value;
  // Tells a tween that never had an object from one whose object is gone, since target reads null
  // for both. The first runs on, the second stops.
  bool has_target = false;
  Ref<GameObject> target;
  // One layout for all kinds: x, y, z or r, g, b, a, or a single number in the first slot, with
  // the rest 0.
  std::array<float, 4> from{}, to{};
  bool from_given = false;
  bool started = false;  // start value read
  float duration = 0;
  float delay_left = 0;
  float speed = 0;  // > 0: duration from distance
  Ease ease = Ease::Linear;
  TweenLoop loop = TweenLoop::None;
  // Counts one-way passes, so a ping-pong of 2 goes there and back once. Any negative count runs
  // forever, and 0 still plays one pass because the count is tested after a pass.
  int cycles = 1;  // -1: forever
  int cycles_done = 0;
  bool backwards = false;  // a ping-pong cycle on its way back
  bool unscaled = false;
  double elapsed = 0;  // in the current cycle, after the delay
  bool ended = false;
  std::function<void(float)> on_update;
  std::function<void()> on_complete;

  // How many slots count towards the distance when the duration comes from a speed.
  [[nodiscard]] int channels() const {
    switch (kind) {
      case TweenKind::Position:
      case TweenKind::LocalPosition:
      case TweenKind::Scale:
        return 3;
      case TweenKind::Color:
        return 4;
      default:
        return 1;
    }
  }
};

namespace {

std::array<float, 4> channels_of(Vec3 v) { return {v.x, v.y, v.z, 0}; }
std::array<float, 4> channels_of(Color c) { return {c.r, c.g, c.b, c.a}; }

// The current value of what the tween drives.
std::array<float, 4> read(const TweenState& s, GameObject& o) {
  switch (s.kind) {
    case TweenKind::Position:
      return channels_of(o.transform().position());
    case TweenKind::LocalPosition:
      return channels_of(o.transform().local_position());
    case TweenKind::Scale:
      return channels_of(o.transform().local_scale());
    case TweenKind::RotationZ:
      // The start angle is wrapped but the target is taken as given, so turning from 0 to 350 goes
      // the long way, through 350 degrees.
      return {wrap_deg180(o.transform().local_rotation().z_deg()), 0, 0, 0};
    case TweenKind::Color:
      if (ColorHandle c = find_color(o)) return channels_of(c.get());
      break;
    case TweenKind::Alpha:
      if (ColorHandle c = find_color(o)) return {c.get().a, 0, 0, 0};
      break;
    case TweenKind::Value:
      break;
  }
  // Reached by Value tweens, and by colour tweens whose component has gone since make() checked
  // for it.
  return s.from;
}

void write(const TweenState& s, GameObject* o, const std::array<float, 4>& v) {
  // A Value tween may have no owner.
  if (!o) return;
  Transform& t = o->transform();
  switch (s.kind) {
    case TweenKind::Position:
      t.set_position({v[0], v[1], v[2]});
      break;
    case TweenKind::LocalPosition:
      t.set_local_position({v[0], v[1], v[2]});
      break;
    case TweenKind::Scale:
      t.set_local_scale({v[0], v[1], v[2]});
      break;
    case TweenKind::RotationZ: {
      // Keeps the x and y angles and replaces z.
      Vec3 e = t.local_euler_angles();
      t.set_local_rotation(Quat::euler(e.x, e.y, v[0]));
      break;
    }
    case TweenKind::Color:
      if (ColorHandle c = find_color(*o)) c.set({v[0], v[1], v[2], v[3]});
      break;
    case TweenKind::Alpha:
      if (ColorHandle c = find_color(*o)) {
        Color col = c.get();
        col.a = v[0];
        c.set(col);
      }
      break;
    case TweenKind::Value:
      break;
  }
}

// Applies the eased fraction e between the start (0) and end (1) values; both ends are exact.
void apply(TweenState& s, float e) {
  std::array<float, 4> v{};
  // e may leave 0 to 1 on curves that overshoot: from 10 to 20, 0.25 gives 12.5 and 1.1 gives 21.
  // This form, unlike from + (to - from) * e, gives exactly the end value at e = 1.
  for (int i = 0; i < 4; ++i) v[i] = s.from[i] * (1 - e) + s.to[i] * e;
  write(s, s.target.get(), v);
  // Called after the write, so the callback sees the object already moved. A Value tween passes
  // its number, the others the eased fraction.
  if (s.on_update) s.on_update(s.kind == TweenKind::Value ? v[0] : e);
}

// A ping-pong cycle on its way back plays the curve in reverse.
float fraction(const TweenState& s, float t) { return ease_value(s.ease, s.backwards ? 1 - t : t); }

// Runs at the first step after the delay, not when the tween is made, so the start value is where
// the object is by then. step() has already checked that the target is alive.
void begin(TweenState& s) {
  s.started = true;
  if (!s.from_given && s.has_target) s.from = read(s, *s.target.get());
  if (s.speed > 0) {
    float d2 = 0;
    for (int i = 0; i < s.channels(); ++i) d2 += (s.to[i] - s.from[i]) * (s.to[i] - s.from[i]);
    // Replaces the seconds given to the maker: from (0, 0, 0) to (3, 4, 0) at speed 2 takes 5 / 2
    // = 2.5 s.
    s.duration = std::sqrt(d2) / s.speed;
  }
}

// Advances one tween; true when it has just completed.
bool step(TweenState& s, float dt) {
  // Ends without reporting completion, so on_complete does not run.
  if (s.has_target && !s.target) {
    s.ended = true;  // the object went away: stop quietly
    return false;
  }
  if (s.delay_left > 0) {
    s.delay_left -= dt;
    if (s.delay_left > 0) return false;
    // Time left over from the delay counts towards the tween: a delay of 0.1 in a frame of 0.25
    // leaves 0.15 to play.
    dt = -s.delay_left;
    s.delay_left = 0;
  }
  if (!s.started) begin(s);
  s.elapsed += dt;
  // A long frame may finish several passes: with a duration of 0.5, an elapsed time of 1.2
  // completes two and leaves 0.2. Passes skipped this way write no value of their own.
  while (s.duration <= 0 || s.elapsed >= s.duration) {
    ++s.cycles_done;
    const bool last = s.loop == TweenLoop::None || (s.cycles >= 0 && s.cycles_done >= s.cycles);
    if (last) {
      // Lands exactly on the end value, whatever time is left over. For a pass on its way back
      // that is the start value.
      apply(s, fraction(s, 1));
      s.ended = true;
      return true;
    }
    // Without this return a repeating tween of zero length would never leave the loop.
    if (s.duration <= 0) {  // a zero-length cycle: one per frame
      apply(s, fraction(s, 1));
      if (s.loop == TweenLoop::PingPong) s.backwards = !s.backwards;
      s.elapsed = 0;
      return false;
    }
    if (s.loop == TweenLoop::PingPong) s.backwards = !s.backwards;
    s.elapsed -= s.duration;
  }
  // Here the duration is above 0 and the elapsed time below it, so the division is sound and
  // progress stays under 1.
  apply(s, fraction(s, static_cast<float>(s.elapsed / s.duration)));
  return false;
}

TweenSystem* system_for(GameObject* obj) {
  // An object's own World decides which system runs its tween; only a tween without an object
  // falls back on the current World.
  World* w = obj ? &obj->world() : World::current_or_null();
  TweenSystem* sys = w ? w->system<TweenSystem>() : nullptr;
  if (!sys) log::error("tween: this World has no TweenSystem, so the tween does nothing (see bc::add_anim_systems)");
  return sys;
}

// Only queues the tween; nothing is written to the object before a frame_update. Every failure
// returns an empty Tween, on which the chained setters do nothing.
Tween make(TweenKind kind, GameObject* obj, std::array<float, 4> to, float seconds) {
  TweenSystem* sys = system_for(obj);
  if (!sys) return {};
  if (kind != TweenKind::Value && !obj) {
    log::error("tween: no object to tween");
    return {};
  }
  if ((kind == TweenKind::Color || kind == TweenKind::Alpha) && !find_color(*obj)) {
    log::error("tween: \"", obj->name, "\" has no component with a colour to tween");
    return {};
  }
  auto s = std::make_unique<TweenState>();
  s->kind = kind;
  s->has_target = obj != nullptr;
  s->target = obj;
  s->to = to;
  // A negative time becomes 0, which completes on the first step after any delay.
  s->duration = std::max(0.0f, seconds);
  return sys->add(std::move(s));
}

}  // namespace

// --- Handle --------------------------------------------------------------------------------

Tween::Tween(TweenSystem* system, uint64_t id) : system_(system), id_(id) {}

// An ended tween counts as gone even while its state still waits to be erased, so an old handle is
// harmless: setters do nothing and running() is false.
TweenState* Tween::state() const {
  TweenSystem* sys = system_.get();
  TweenState* s = sys ? sys->find(id_) : nullptr;
  return s && !s->ended ? s : nullptr;
}

Tween& Tween::ease(Ease e) {
  if (auto* s = state()) s->ease = e;
  return *this;
}
Tween& Tween::delay(float seconds) {
  // Ignored once the tween has begun, as its start value has been read by then.
  if (auto* s = state(); s && !s->started) s->delay_left = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::repeat(int cycles) {
  if (auto* s = state()) {
    s->loop = TweenLoop::Repeat;
    s->cycles = cycles;
  }
  return *this;
}
Tween& Tween::ping_pong(int cycles) {
  if (auto* s = state()) {
    s->loop = TweenLoop::PingPong;
    s->cycles = cycles;
  }
  return *this;
}
Tween& Tween::ignore_time_scale(bool on) {
  if (auto* s = state()) s->unscaled = on;
  return *this;
}
Tween& Tween::speed(float units_per_second) {
  // Read only in begin(), so it has no effect on a tween that has already started.
  if (auto* s = state()) s->speed = units_per_second;
  return *this;
}
Tween& Tween::from(float v) {
  if (auto* s = state()) {
    // Fills the first slot only; on a position or scale tween, y and z would start from 0.
    s->from = {v, 0, 0, 0};
    s->from_given = true;
  }
  return *this;
}
Tween& Tween::from(Vec3 v) {
  if (auto* s = state()) {
    s->from = channels_of(v);
    s->from_given = true;
  }
  return *this;
}
Tween& Tween::from(Color c) {
  if (auto* s = state()) {
    s->from = channels_of(c);
    s->from_given = true;
  }
  return *this;
}
Tween& Tween::on_update(std::function<void(float)> fn) {
  if (auto* s = state()) s->on_update = std::move(fn);
  return *this;
}
Tween& Tween::on_complete(std::function<void()> fn) {
  if (auto* s = state()) s->on_complete = std::move(fn);
  return *this;
}
void Tween::cancel() {
  // Leaves the object at its present value; frame_update later erases the state.
  if (auto* s = state()) s->ended = true;
}
bool Tween::running() const { return state() != nullptr; }

// --- System --------------------------------------------------------------------------------

TweenSystem::TweenSystem(World& world) : world_(world) {}
TweenSystem::~TweenSystem() = default;

// Rising ids keep both lists sorted, which the binary search in find() relies on. Tweens made
// during a frame go to incoming_, so the running loop neither reallocates nor steps them.
Tween TweenSystem::add(std::unique_ptr<TweenState> s) {
  s->id = next_id_++;
  uint64_t id = s->id;
  (ticking_ ? incoming_ : tweens_).push_back(std::move(s));
  return Tween(this, id);
}

TweenState* TweenSystem::find(uint64_t id) const {
  // Both lists are searched so that a tween made inside a callback can be configured at once.
  for (const auto* list : {&tweens_, &incoming_}) {
    auto it = std::lower_bound(list->begin(), list->end(), id,
                               [](const std::unique_ptr<TweenState>& s, uint64_t v) { return s->id < v; });
    if (it != list->end() && (*it)->id == id) return it->get();
  }
  return nullptr;
}

void TweenSystem::frame_update(float dt) {
  ticking_ = true;
  const float real_dt = world_.unscaled_delta_time();
  // Index loop: callbacks may cancel tweens or make new ones (those wait for the next frame).
  for (size_t i = 0; i < tweens_.size(); ++i) {
    TweenState& s = *tweens_[i];
    if (s.ended) continue;
    if (step(s, s.unscaled ? real_dt : dt) && s.on_complete) {
      // Moved out first, so the callback is owned by this scope while it runs; by then the tween
      // already reads as ended.
      auto done = std::move(s.on_complete);
      done();
    }
  }
  ticking_ = false;
  // Keeps the order of the rest. The new tweens, with higher ids, are then appended, so the list
  // stays sorted.
  std::erase_if(tweens_, [](const std::unique_ptr<TweenState>& s) { return s->ended; });
  for (auto& s : incoming_) tweens_.push_back(std::move(s));
  incoming_.clear();
}

size_t TweenSystem::active_count() const {
  size_t n = 0;
  for (const auto* list : {&tweens_, &incoming_})
    for (const auto& s : *list) n += s->ended ? 0 : 1;
  return n;
}

void TweenSystem::cancel(uint64_t id) {
  if (TweenState* s = find(id)) s->ended = true;
}

// Also ends Value tweens that have this object as owner, and those made earlier in the same frame.
void TweenSystem::cancel(const GameObject& target) {
  for (const auto* list : {&tweens_, &incoming_})
    for (const auto& s : *list)
      if (s->has_target && s->target.get() == &target) s->ended = true;
}

bool TweenSystem::is_tweening(const GameObject& target) const {
  for (const auto* list : {&tweens_, &incoming_})
    for (const auto& s : *list)
      if (!s->ended && s->has_target && s->target.get() == &target) return true;
  return false;
}

// --- Makers --------------------------------------------------------------------------------

namespace tween {

Tween move(GameObject* obj, Vec3 to, float seconds) { return make(TweenKind::Position, obj, channels_of(to), seconds); }
Tween move_local(GameObject* obj, Vec3 to, float seconds) {
  return make(TweenKind::LocalPosition, obj, channels_of(to), seconds);
}
Tween scale(GameObject* obj, Vec3 to, float seconds) { return make(TweenKind::Scale, obj, channels_of(to), seconds); }
Tween rotate_z(GameObject* obj, float to_deg, float seconds) {
  return make(TweenKind::RotationZ, obj, {to_deg, 0, 0, 0}, seconds);
}
// With an owner the tween stops when the owner is destroyed; with null it runs in the current
// World until it ends or is cancelled. Since from is given, begin() does not read a start value.
Tween value(GameObject* owner, float from, float to, float seconds, std::function<void(float)> on_update) {
  Tween t = make(TweenKind::Value, owner, {to, 0, 0, 0}, seconds);
  t.from(from).on_update(std::move(on_update));
  return t;
}
Tween color(GameObject* obj, Color to, float seconds) { return make(TweenKind::Color, obj, channels_of(to), seconds); }
Tween alpha(GameObject* obj, float to, float seconds) { return make(TweenKind::Alpha, obj, {to, 0, 0, 0}, seconds); }

// Looks in the current World only, while the overload for an object uses that object's own World.
void cancel(uint64_t id) {
  if (World* w = World::current_or_null())
    if (auto* sys = w->system<TweenSystem>()) sys->cancel(id);
}
void cancel(GameObject* obj) {
  if (!obj) return;
  if (auto* sys = obj->world().system<TweenSystem>()) sys->cancel(*obj);
}
bool is_tweening(GameObject* obj) {
  if (!obj) return false;
  auto* sys = obj->world().system<TweenSystem>();
  return sys && sys->is_tweening(*obj);
}

}  // namespace tween
}  // namespace bc
