/*
 * Turns the curves and events of a controller's clips into writes on objects and calls on
 * components. Entering a state resolves its curve paths into bindings; AnimatorSystem then calls
 * advance every frame, which moves time_, poses the bindings at the clip time and fires the events
 * in the stretch of time just crossed. state_ and the curve pointers in bindings_ point into data
 * owned through data_, so both must be cleared whenever data_ is replaced. generation_ lets the
 * event loop notice that a callback entered another state.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/color_target.h"
#include "engine/core/log.h"
#include "engine/core/types.h"
#include "engine/core/world.h"

namespace bc {

// Gives current_state() something with static lifetime to return by reference while no state
// plays.
const std::string Animator::kNone;

void Animator::awake() {
  if (auto* sys = world().system<AnimatorSystem>()) {
    sys->add(*this);
  } else {
    // Static, so the error is logged once per process and not once per animator.
    static bool told = false;
    if (!told)
      log::error("anim: this World has no AnimatorSystem, so animators stand still (see bc::add_anim_systems)");
    told = true;
  }
}

// Drops whatever was playing and enters the default state at time 0, so a state chosen by play()
// does not survive disabling and enabling. The component's own default_state wins over the
// controller's; when both are empty, no state is entered and nothing is logged.
void Animator::on_enable() {
  ensure_controller();
  state_ = nullptr;
  bindings_.clear();
  if (!data_) return;
  const std::string& name = default_state.empty() ? data_->default_state : default_state;
  if (const AnimState* s = data_->find(name))
    enter(*s, 0);
  else if (!name.empty())
    log::error("anim: Animator on \"", game_object().name, "\": no default state \"", name, "\" in ", data_->name);
}

void Animator::on_destroy() {
  bindings_.clear();
  state_ = nullptr;
}

void Animator::ensure_controller() {
  if (loaded_) return;
  // Set before the load, so a missing or broken controller is tried, and reported, only once.
  loaded_ = true;
  if (!data_ && !controller.empty()) data_ = AnimController::load(controller);
}

void Animator::read_controller_ahead() const {
  // Leaves loaded_ alone: ensure_controller still has to do the real load and store its result.
  if (!data_ && !loaded_ && !controller.empty()) AnimController::read_ahead(controller);
}

void Animator::set_controller(std::shared_ptr<const AnimController> c) {
  data_ = std::move(c);
  // Marks the path as dealt with, so ensure_controller will not load it later, even when c is
  // null.
  loaded_ = true;
  // The old state may have died with the old controller, so the pointers into it go before
  // anything can use them. An inactive animator then waits for on_enable to enter a state.
  state_ = nullptr;
  bindings_.clear();
  if (is_active_and_enabled()) on_enable();
}

const AnimController* Animator::controller_data() const { return data_.get(); }

bool Animator::has_state(std::string_view state) const {
  // The controller is loaded lazily, and asking for a state may be the first use of it.
  const_cast<Animator*>(this)->ensure_controller();
  return data_ && data_->find(state);
}

bool Animator::pose_now(std::string_view state, float normalized_time) {
  ensure_controller();
  const AnimState* s = data_ ? data_->find(state) : nullptr;
  if (!s) {
    log::error("anim: Animator on \"", game_object().name, "\" has no state \"", state, "\" to pose");
    return false;
  }
  // enter() poses only an active, enabled animator, so the explicit pose below is what makes this
  // work on an inactive object. No events fire here; they belong to advance().
  enter(*s, std::max(normalized_time, 0.0f));
  pose(clip_time());
  return true;
}

const std::string& Animator::current_state() const { return state_ ? state_->name : kNone; }

void Animator::play(std::string_view state, float normalized_time) {
  ensure_controller();
  const AnimState* s = data_ ? data_->find(state) : nullptr;
  if (!s) {
    log::error("anim: Animator on \"", game_object().name, "\" has no state \"", state, "\"",
               data_ ? " in " + data_->name : std::string(" (no controller)"));
    return;
  }
  // Compares state objects, so with a negative time a clip that does not loop and has reached its
  // end stays there: play("wave") does not restart it, play("wave", 0) does.
  if (s == state_ && normalized_time < 0) return;
  enter(*s, std::max(normalized_time, 0.0f));
}

// Rebinds and restarts the clock. A normalized_time of 0.25 in a 2 s clip sets time_ to 0.5; a
// clip that is missing or has no length starts at 0.
void Animator::enter(const AnimState& s, float normalized_time) {
  state_ = &s;
  // Bumped on re-entry of the same state too, so an event that restarts its own state also ends
  // the old event loop.
  ++generation_;
  const AnimClip* clip = s.clip();
  float length = clip ? clip->length : 0;
  time_ = length > 0 ? static_cast<double>(normalized_time) * length : 0.0;
  // Makes the first advance include events lying exactly on the start time, which the interval
  // test would otherwise leave out.
  fresh_ = true;
  bind();
  if (is_active_and_enabled()) pose(clip_time());
}

// Paths are looked up once per state entry, not per frame. An object added or renamed afterwards
// is not picked up until a state is entered again.
void Animator::bind() {
  bindings_.clear();
  const AnimClip* clip = state_ ? state_->clip() : nullptr;
  if (!clip) return;
  for (const auto& c : clip->curves) {
    GameObject* o = nullptr;
    if (c.path.empty())
      o = &game_object();
    else if (Transform* t = transform().find(c.path))
      o = &t->game_object();
    // Figures differ in their parts: a path that is not there is skipped, as the reference does.
    if (o) bindings_.push_back({&c, Ref<GameObject>(o)});
  }
}

// Maps the running time_ to a time within the clip: with length 1, a time_ of 2.5 gives 0.5 when
// looping and 1 when not. time_ itself keeps growing on loops because fire_events needs the
// unwrapped value.
float Animator::clip_time() const {
  const AnimClip* clip = state_ ? state_->clip() : nullptr;
  if (!clip) return 0;
  double length = clip->length;
  if (length <= 0) return 0;
  if (state_->loop) return static_cast<float>(std::fmod(time_, length));
  return static_cast<float>(std::min(time_, length));
}

float Animator::normalized_time() const {
  if (!state_) return 0;
  const AnimClip* clip = state_->clip();
  double length = clip ? clip->length : 0;
  if (length <= 0) return 1;
  double n = time_ / length;
  return static_cast<float>(state_->loop ? n : std::min(n, 1.0));
}

void Animator::advance(float dt) {
  // A step of zero, as in paused scaled time, returns before fresh_ is cleared, so events at the
  // start time still fire on the first real step.
  if (!state_ || dt == 0) return;
  const AnimClip* clip = state_->clip();
  double from = time_;
  // The animator's speed and the state's multiply: a dt of 0.1 with speeds 2 and 1.5 moves the
  // clock by 0.3.
  double to = from + static_cast<double>(dt) * speed * state_->speed;
  // A clip without length stays at time 0, so its events at 0 fire on the first step through
  // include_from and not again.
  if (clip && clip->length <= 0)
    to = 0;
  else if (clip && !state_->loop)
    to = std::min(to, static_cast<double>(clip->length));
  time_ = to;
  bool include_from = fresh_;
  fresh_ = false;
  if (!clip) return;
  // Posing comes first, so event receivers see the objects as they are at the new time. It also
  // goes on after a clip that does not loop has ended, so other code's writes to the animated
  // properties are overwritten every frame.
  pose(clip_time());
  fire_events(from, to, include_from);
}

void Animator::pose(float t) {
  for (const auto& b : bindings_) {
    GameObject* o = b.object.get();
    // Bindings outlive the objects they name; a destroyed part is skipped while the others go on.
    if (!o || o->destroying()) continue;
    auto v = b.curve->sample(t);
    Transform& tr = o->transform();
    switch (b.curve->property) {
      case AnimProperty::PositionX:
      case AnimProperty::PositionY:
      case AnimProperty::PositionZ: {
        // Reads the whole vector and replaces one axis, so separate curves for x, y and z combine
        // and an axis without a curve keeps its value.
        Vec3 p = tr.local_position();
        (b.curve->property == AnimProperty::PositionX   ? p.x
         : b.curve->property == AnimProperty::PositionY ? p.y
                                                        : p.z) = v[0];
        tr.set_local_position(p);
        break;
      }
      case AnimProperty::RotationZ: {
        Vec3 e = tr.local_euler_angles();
        tr.set_local_rotation(Quat::euler(e.x, e.y, v[0]));
        break;
      }
      case AnimProperty::Scale:
        tr.set_local_scale({v[0], v[0], v[0]});
        break;
      case AnimProperty::ScaleX:
      case AnimProperty::ScaleY:
      case AnimProperty::ScaleZ: {
        Vec3 s = tr.local_scale();
        (b.curve->property == AnimProperty::ScaleX   ? s.x
         : b.curve->property == AnimProperty::ScaleY ? s.y
                                                     : s.z) = v[0];
        tr.set_local_scale(s);
        break;
      }
      case AnimProperty::Active:
        // Switches are stored as numbers; 0.5 and above counts as on.
        o->set_active(v[0] >= 0.5f);
        break;
      case AnimProperty::Color:
        if (ColorHandle c = find_color(*o)) c.set({v[0], v[1], v[2], v[3]});
        break;
      case AnimProperty::ColorA:
        if (ColorHandle c = find_color(*o)) {
          Color col = c.get();
          col.a = v[0];
          c.set(col);
        }
        break;
      case AnimProperty::RendererEnabled:
        if (ColorHandle c = find_color(*o)) c.component->set_enabled(v[0] >= 0.5f);
        break;
    }
  }
}

// Fires the events in the half-open stretch (from, to], so one lying on a frame boundary fires in
// one frame and not in both. With steps 0.4 to 0.5 and 0.5 to 0.6, an event at 0.5 belongs to the
// first.
void Animator::fire_events(double from, double to, bool include_from) {
  const AnimClip& clip = *state_->clip();
  if (clip.events.empty()) return;
  const uint64_t generation = generation_;
  auto due = [&](double at) { return (at > from || (include_from && at >= from)) && at <= to; };
  // False once an event has changed the state or stopped the animator.
  auto fire = [&](const AnimEvent& e) {
    // Receivers are gathered as Refs before any call, since a called method may add or remove
    // components while the list would still be iterated.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : game_object().components())
      if (c->type_info() && c->type_info()->find_method(e.method)) receivers.emplace_back(c.get());
    if (receivers.empty())
      log::error("anim: event \"", e.method, "\" at ", e.time, " s of clip ", clip.name, ": no component on \"",
                 game_object().name, "\" has that method");
    for (auto& r : receivers)
      if (Component* c = r.get()) c->call(e.method, e.arg);
    // Checked after all receivers have had the event, so a state change by one of them does not
    // keep it from the rest.
    return generation_ == generation && is_active_and_enabled() && !game_object().destroying();
  };
  double length = clip.length;
  if (!state_->loop || length <= 0) {
    for (const auto& e : clip.events)
      if (due(e.time) && !fire(e)) return;
    return;
  }
  // Looping: pass p covers [p·length, (p+1)·length]; every pass fires every event once.
  auto first = static_cast<long long>(std::floor(from / length));
  // Example: length 1, from 0.9 to 2.1 gives passes 0 to 2. An event at 0.5 is tested at 0.5, 1.5
  // and 2.5, and only 1.5 is due, so a long frame loses none and repeats none.
  auto last = static_cast<long long>(std::floor(to / length));
  for (long long p = std::max(0LL, first); p <= last; ++p)
    for (const auto& e : clip.events)
      if (due(static_cast<double>(p) * length + e.time) && !fire(e)) return;
}

void AnimatorSystem::add(Animator& a) { animators_.emplace_back(&a); }

void AnimatorSystem::frame_update(float dt) {
  // Animators added by callbacks during the loop wait for the next frame. Access is by index
  // because such an add may reallocate the vector.
  const size_t n = animators_.size();
  for (size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i].get();
    if (!a || !a->is_active_and_enabled() || a->game_object().destroying()) continue;
    a->advance(a->update_mode == AnimatorUpdateMode::Unscaled ? world_.unscaled_delta_time() : dt);
  }
  // Dead entries are removed only after the loop, so indices hold while it runs. Disabled
  // animators stay in the list, since awake() is what adds them.
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

// Matches the two lower-case words exactly; any other value, including one that is not a string,
// is reported through ctx with the expected words.
void FieldCodec<AnimatorUpdateMode>::load(AnimatorUpdateMode& out, const nlohmann::json& j, LoadContext& ctx) {
  if (j == "normal")
    out = AnimatorUpdateMode::Normal;
  else if (j == "unscaled")
    out = AnimatorUpdateMode::Unscaled;
  else
    ctx.fail("\"normal\" or \"unscaled\"");
}

}  // namespace bc
