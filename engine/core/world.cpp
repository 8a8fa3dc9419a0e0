/*
 * Drives the game frame by frame and owns the objects, the engine systems and the scheduler.
 * step_frame advances the clocks, runs the physics steps that are due, then update, routines,
 * delayed calls, late update and drawing, and ends by freeing what was destroyed and swapping
 * scenes. Components wait in per-callback lists, and live_changes_ tells a pass when its note of
 * whom to call is out of date. Destroying only marks and queues; free_destroyed later runs the
 * callbacks, unlinks and frees. The Component, GameObject and Time functions at the end mostly
 * forward to the World.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "engine/core/log.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"
#include "engine/core/types.h"

namespace bc {
namespace {
World* g_current = nullptr;
}

AsyncLoad::AsyncLoad() = default;
AsyncLoad::~AsyncLoad() = default;

World::World() : scheduler_(std::make_unique<Scheduler>(*this)) {
  // The newest World becomes the current one and remembers the one before it, which the destructor
  // puts back.
  previous_current_ = g_current;
  g_current = this;
}

World::~World() {
  // Free everything with its callbacks, then the systems.
  for (auto& o : objects_) o->persistent_ = false;
  unload_scene();
  // Freeing calls object_freed on the systems and stops routines in the scheduler, so both must
  // outlive this step.
  free_destroyed();
  systems_.clear();
  systems_by_type_.clear();
  systems_stamp_ = next_systems_stamp();
  scheduler_.reset();
  // Left until last, so destroy callbacks can still reach this World through current() and Time.
  if (g_current == this) g_current = previous_current_;
}

uint64_t World::next_systems_stamp() {
  // One counter for the whole process, so two Worlds cannot hand out the same stamp.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

// Needs a current World; code that may run without one asks current_or_null.
World& World::current() { return *g_current; }
World* World::current_or_null() { return g_current; }

// --- Frame ---------------------------------------------------------------------------------

void World::step_frame(double real_dt) {
  using Clock = std::chrono::steady_clock;
  auto ms_since = [](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  };
  // Ends the phase that began at `phase` and begins the next one at the same reading.
  auto phase_ms = [](Clock::time_point& phase) {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - phase).count();
    phase = now;
    return ms;
  };
  const auto frame_start = Clock::now();
  profile_.current = {};
  g_current = this;
  ++frame_;
  // A clock that steps backwards counts as no time at all.
  unscaled_dt_ = static_cast<float>(std::max(0.0, real_dt));
  unscaled_time_ += unscaled_dt_;
  // A frame of 0.5 s at scale 1 advances scaled time by only 1/3 s, while unscaled time gets the
  // full 0.5. The cap also limits how many physics steps one slow frame can bring on.
  dt_ = std::min(unscaled_dt_, Time::kMaxFrameTime) * time_scale_;
  time_ += dt_;
  accumulator_ += dt_;

  for (auto& s : systems_) s->frame_begin();

  flush_starts();
  auto phase = Clock::now();
  constexpr double kEps = 1e-7;
  // With a step of 0.02, an accumulator of 0.05 runs two steps and carries 0.01 into the next
  // frame. The tolerance keeps a sum that rounding left just below a full step from losing that
  // step.
  while (accumulator_ + kEps >= kFixed) {
    accumulator_ -= kFixed;
    run_fixed_step();
  }
  // A step granted by the tolerance can leave a tiny negative rest.
  if (accumulator_ < 0) accumulator_ = 0;
  profile_.current.physics_ms = phase_ms(phase);

  for (auto& s : systems_) s->pointer_events();
  // Components enabled by physics or pointer events get their start() before their first update().
  flush_starts();
  for_each_live_component(kUpdate, [](Component& c) { c.update(); });
  scheduler_->run(Scheduler::Pass::Frame);
  run_invokes();
  for (auto& s : systems_) s->frame_update(dt_);
  for_each_live_component(kLateUpdate, [](Component& c) { c.late_update(); });
  // Covers all work since the physics steps: pointer events, starts, updates, routines, delayed
  // calls and late updates. Routines at the end of the frame, freeing and scene loads appear only
  // in frame_ms.
  profile_.current.update_ms = phase_ms(phase);

  for (auto& s : systems_) s->render();
  profile_.current.draw_ms = phase_ms(phase);
  scheduler_->run(Scheduler::Pass::EndOfFrame);

  // Timed destroys are due in scaled time.
  for (auto& t : timed_destroys_)
    if (t.object && t.due <= time_) destroy(t.object.get());
  // Also drops entries whose object went away before its time.
  std::erase_if(timed_destroys_, [this](const TimedDestroy& t) { return !t.object || t.due <= time_; });

  // Comes after the timed destroys, so those that fell due this frame are freed in it.
  free_destroyed();

  // Scenes change here because no component pass is running any more. A finished background load
  // goes first; a pending ordinary load then waits for a later frame.
  if (async_load_ && async_load_->allow_scene_activation && async_load_->parsed_) {
    const auto data = std::move(async_load_->parsed_);
    std::string name = async_load_->scene_;
    unload_scene();
    activate_scene_data(*data, name);
    async_load_->progress_ = 1.0f;
    async_load_->done_ = true;
  } else if (pending_scene_) {
    std::string name = *pending_scene_;
    // Cleared before loading, so a scene request made by callbacks during the load is not wiped
    // out.
    pending_scene_.reset();
    load_scene_now(name);
  }
  profile_.current.frame_ms = ms_since(frame_start);
  profile_.last = profile_.current;
  profile_.total += profile_.current;
  ++profile_.frames;
  profile_.physics_steps = physics_steps_;
}

void World::run_fixed_step() {
  in_fixed_ = true;
  // Repeated for each step, since the step before may have enabled new components.
  flush_starts();
  for_each_live_component(kFixedUpdate, [](Component& c) { c.fixed_update(); });
  for (auto& s : systems_) s->physics_step(kFixed);
  // Counted before the routines run, so a wait on physics steps sees this one as done.
  ++physics_steps_;
  scheduler_->run(Scheduler::Pass::PhysicsStep);
  in_fixed_ = false;
}

// Any code that changes one of these flags, or the pass lists, must raise live_changes_; otherwise
// for_each_live_component goes on using old indexes.
bool World::called_by_passes(const Component& c) {
  return c.started_ && c.live_enabled_ && !c.destroying_ && !c.owner_->destroying_;
}

// Calls f on the live components in list order, going by the indexes noted earlier while nothing
// changes. Say the list is A, B, C with B disabled, so 0 and 2 are noted. If A's call enables B
// again, and B had started before, the count moves and the walk goes on from index 1 with a test
// on each entry, so B is still called in this pass.
template <class F>
void World::for_each_live_component(Pass pass, F&& f) {
  const std::vector<Component*>& list = pass_lists_[pass];
  LiveEntries& live = live_entries_[pass];
  if (live.made != live_changes_) {
    live.at.clear();
    for (size_t i = 0; i < list.size(); ++i)
      if (called_by_passes(*list[i])) live.at.push_back(i);
    live.made = live_changes_;
  }
  // Components added during the pass wait for the next one; the list may shrink under a call
  // that frees objects.
  const size_t n = list.size();
  // While no call starts, stops, adds or frees a component, the ones to call are those noted;
  // once one does, the walk goes on over the whole list from the next entry.
  const uint64_t changes = live_changes_;
  size_t i = 0;
  for (size_t k = 0; k < live.at.size() && live_changes_ == changes; ++k) {
    i = live.at[k];
    f(*list[i]);
    ++i;
  }
  if (live_changes_ == changes) return;
  for (; i < n && i < list.size(); ++i) {
    Component* c = list[i];
    if (called_by_passes(*c)) f(*c);
  }
}

void World::flush_starts() {
  // A start() may enable further components; they join the emptied list and are started in the
  // next round of this same flush.
  while (!pending_start_.empty()) {
    auto batch = std::move(pending_start_);
    pending_start_.clear();
    for (auto& r : batch) {
      Component* c = r.get();
      // The reference no longer leads to a component that is gone.
      if (!c) continue;
      // Cleared even if the component is skipped below: one disabled meanwhile can then queue
      // again when it is next enabled.
      c->start_pending_ = false;
      if (c->started_ || !c->live_enabled_ || c->destroying_ || c->owner_->destroying_) continue;
      // Set before the call, so disabling and enabling inside start() does not queue a second
      // start.
      c->started_ = true;
      ++live_changes_;
      c->start();
    }
  }
}

// --- Lifecycle -----------------------------------------------------------------------------

void World::awake_and_enable(Component& c) {
  if (c.destroying_) return;
  // awake() runs once in a component's life, and also for a disabled component as long as its
  // object is active.
  if (!c.awoken_) {
    c.awoken_ = true;
    c.awake();
  }
  // Tested after awake(), which may itself disable the component, deactivate its object or destroy
  // it.
  if (c.enabled_ && !c.live_enabled_ && c.owner_->active_in_hierarchy() && !c.destroying_) {
    c.live_enabled_ = true;
    ++live_changes_;
    c.on_enable();
    // start() is only queued here and runs at the next flush_starts, which checks again that the
    // component is still live.
    if (!c.started_ && !c.start_pending_) {
      c.start_pending_ = true;
      pending_start_.emplace_back(&c);
    }
  }
}

void World::disable(Component& c) {
  // on_disable is paired with on_enable: a component that never went live gets neither. The flag
  // drops before the callback, so a nested call ends here.
  if (!c.live_enabled_) return;
  c.live_enabled_ = false;
  ++live_changes_;
  c.on_disable();
}

void World::component_added(Component& c) {
  ++component_additions_;
  components_.push_back(&c);
  // A type the registry does not know counts as having every callback: it joins all the lists and
  // is counted as a contact listener.
  const TypeInfo* t = c.type_ ? c.type_ : types().find(std::type_index(typeid(c)));
  if (t) c.type_ = t;
  // free_destroyed takes this count back under the same condition; the two must stay alike.
  if (!t || t->has_contact_callbacks) ++c.owner_->contact_listeners_;
  ++live_changes_;
  if (!t || t->has_update) pass_lists_[kUpdate].push_back(&c);
  if (!t || t->has_late_update) pass_lists_[kLateUpdate].push_back(&c);
  if (!t || t->has_fixed_update) pass_lists_[kFixedUpdate].push_back(&c);
  // While a build is in progress the component is only listed; awake() is not run from here.
  if (building_ == 0 && c.owner_->active_in_hierarchy()) {
    c.owner_->ever_active_ = true;
    awake_and_enable(c);
  }
}

void World::component_enabled_changed(Component& c) {
  // Under an inactive object only the flag changes; activate_tree acts on it when the object comes
  // on.
  if (!c.owner_->active_in_hierarchy()) return;
  if (c.enabled_)
    awake_and_enable(c);
  else
    disable(c);
}

void World::activate_tree(GameObject& o) {
  // A child switched off by itself ends the walk there, with everything below it.
  if (!o.active_in_hierarchy()) return;
  o.ever_active_ = true;
  // Components may add components or children while we walk: index loops.
  for (size_t i = 0; i < o.components_.size(); ++i) awake_and_enable(*o.components_[i]);
  for (size_t i = 0; i < o.transform_.children_.size(); ++i) activate_tree(*o.transform_.children_[i]);
}

void World::deactivate_tree(GameObject& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    disable(c);
    // Routines end for good and do not resume on activation. Delayed calls are left in place, and
    // run_invokes does not ask whether the object is active.
    scheduler_->stop_owned_by(c);
  }
  for (size_t i = 0; i < o.transform_.children_.size(); ++i) {
    GameObject& child = *o.transform_.children_[i];
    // The child's own flag is asked because active_in_hierarchy is already false for the whole
    // subtree. A child that was off before has had its on_disable.
    if (child.active_self_) deactivate_tree(child);
  }
}

void World::object_activation_changed(GameObject& o, bool was_active) {
  bool now = o.active_in_hierarchy();
  // Switching an object on under an inactive parent, for example, changes nothing in effect.
  if (now == was_active) return;
  if (now)
    activate_tree(o);
  else
    deactivate_tree(o);
}

// --- Objects -------------------------------------------------------------------------------

GameObject* World::create_object(std::string name, Transform* parent) {
  auto o = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = o.get();
  objects_.push_back(std::move(o));
  // The world pose is not kept: the new object starts with its default local pose under the
  // parent.
  if (parent) raw->transform().set_parent(parent, false);
  if (raw->active_in_hierarchy()) raw->ever_active_ = true;
  return raw;
}

void World::destroy(GameObject* o) {
  if (!o || o->destroying_) return;
  // Marked before the children are visited, so an object is queued once however often it is
  // destroyed. A parent enters the queue ahead of the children queued with it.
  o->destroying_ = true;
  ++live_changes_;
  destroy_queue_.push_back(o);
  for (GameObject* child : o->transform_.children_) destroy(child);
}

void World::destroy(GameObject* o, float delay) {
  if (!o) return;
  if (delay <= 0) {
    destroy(o);
    return;
  }
  // Due in scaled time, so a time scale of zero holds it back. The reference allows the object to
  // go earlier by another way.
  timed_destroys_.push_back({Ref<GameObject>(o), time_ + delay});
}

void World::destroy(Component* c) {
  if (!c || c->destroying_) return;
  c->destroying_ = true;
  ++live_changes_;
  component_destroy_queue_.push_back(c);
}

void World::dont_destroy_on_load(GameObject* o) {
  if (!o) return;
  if (o->transform_.parent_) {
    log::error("dont_destroy_on_load: \"", o->name, "\" is not a root object; it will not survive scene loads");
    return;
  }
  o->persistent_ = true;
}

void World::free_destroyed() {
  if (destroy_queue_.empty() && component_destroy_queue_.empty()) return;  // most frames
  while (!destroy_queue_.empty() || !component_destroy_queue_.empty()) {
    auto comps = std::move(component_destroy_queue_);
    component_destroy_queue_.clear();
    for (Component* c : comps) {
      GameObject& owner = *c->owner_;
      // Its callbacks then run with those of the whole object.
      if (owner.destroying_) continue;  // freed with its object below
      disable(*c);
      scheduler_->stop_owned_by(*c);
      cancel_invoke(*c, std::nullopt);
      if (c->awoken_) c->on_destroy();
    }
    // Out of the frame lists in one sweep, before any is freed.
    forget_destroying_components();
    for (Component* c : comps) {
      GameObject& owner = *c->owner_;
      if (owner.destroying_) continue;
      if (!c->type_ || c->type_->has_contact_callbacks) --owner.contact_listeners_;
      std::erase_if(owner.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }

    auto queue = std::move(destroy_queue_);
    destroy_queue_.clear();
    // Callbacks first for the whole batch, parents before children.
    for (GameObject* o : queue) {
      bool was_active = o->active_in_hierarchy();
      for (auto& c : o->components_) {
        // An object that was already inactive has had its on_disable from deactivate_tree.
        if (was_active) disable(*c);
        scheduler_->stop_owned_by(*c);
        cancel_invoke(*c, std::nullopt);
      }
      if (o->ever_active_)
        for (size_t i = 0; i < o->components_.size(); ++i)
          if (o->components_[i]->awoken_) o->components_[i]->on_destroy();
    }
    // Systems hear of the whole batch while its objects and their links are still intact.
    for (GameObject* o : queue) {
      for (auto& s : systems_) s->object_freed(*o);
    }
    // The links below are cut directly rather than through set_parent, so the change is counted
    // here, once for the batch.
    if (!queue.empty()) Transform::count_hierarchy_change();
    for (GameObject* o : queue) {
      if (Transform* p = o->transform_.parent()) {
        auto& siblings = p->children_;
        // A surviving parent must not keep a pointer to a freed child.
        std::erase(siblings, o);
        o->transform_.parent_ = nullptr;
      }
      for (GameObject* child : o->transform_.children_) child->transform_.parent_ = nullptr;
      o->transform_.children_.clear();
    }
    forget_destroying_components();
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroying_; });
  }
}

void World::forget_destroying_components() {
  // A component being freed is marked, or its object is; both are still alive here.
  auto going = [](const Component* c) { return c->destroying_ || c->owner_->destroying_; };
  // These lists hold plain pointers, so they must be swept before the owning pointers let go.
  std::erase_if(components_, going);
  for (auto& list : pass_lists_) std::erase_if(list, going);
  ++live_changes_;
}

// A plain name matches an active object at any depth, the first in creation order. A path such as
// "a/b" must begin at a root: "a" has to have no parent, and "b" is then sought below it. If that
// fails, the next root named "a" is tried.
GameObject* World::find(std::string_view name_or_path) const {
  auto slash = name_or_path.find('/');
  std::string_view first = name_or_path.substr(0, slash);
  for (const auto& o : objects_) {
    if (o->destroying_ || !o->active_in_hierarchy()) continue;
    if (slash == std::string_view::npos) {
      if (o->name == name_or_path) return o.get();
    } else if (!o->transform_.parent_ && o->name == first) {
      if (Transform* t = o->transform_.find(name_or_path.substr(slash + 1));
          t && t->game_object().active_in_hierarchy())
        return &t->game_object();
    }
  }
  return nullptr;
}

std::vector<GameObject*> World::find_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (!o->destroying_ && o->active_in_hierarchy() && o->tag == tag) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (!o->transform_.parent_ && !o->destroying_) out.push_back(o.get());
  return out;
}

// --- Routines and delayed calls ------------------------------------------------------------

RoutineHandle World::start_routine(Component& owner, Routine r) {
  if (!owner.owner_->active_in_hierarchy() || owner.destroying_ || owner.owner_->destroying_) {
    log::error("start_routine: \"", owner.owner_->name, "\" is inactive or destroyed; the routine does not run");
    return {};
  }
  return scheduler_->start(owner, std::move(r));
}

void World::stop_routines_of(const Component& owner) { scheduler_->stop_owned_by(owner); }

void World::invoke(Component& c, std::string_view method, float delay, float rate) {
  // Checked when the call is scheduled, so a misspelt name is reported at once and not when the
  // delay ends.
  if (!c.type_ || !c.type_->find_method(method)) {
    log::error("invoke: ", c.type_ ? c.type_->name : std::string("unregistered component"), " on \"", c.owner_->name,
               "\" has no method \"", method, "\"; the call is ignored");
    return;
  }
  // The frame is kept so that even a call without delay waits for a later frame.
  invokes_.push_back({Ref<Component>(&c), std::string(method), time_ + std::max(0.0f, delay), rate, frame_, false});
}

void World::cancel_invoke(const Component& c, std::optional<std::string_view> method) {
  // Only marked, since a cancel can come from a call that run_invokes is making; the entry is
  // erased at the end of that pass. Without a method name, all of the component's calls are
  // cancelled.
  for (auto& i : invokes_)
    if (i.target.get() == &c && (!method || i.method == *method)) i.cancelled = true;
}

bool World::is_invoking(const Component& c, std::string_view method) const {
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const Invoke& i) { return !i.cancelled && i.target.get() == &c && i.method == method; });
}

void World::run_invokes() {
  // Frame times are floats summed into the clock: five 0.02 s frames fall a few nanoseconds
  // short of a 0.1 s wait, which must still end on the fifth frame.
  constexpr double kEps = 1e-6;
  // Calls added during the pass lie beyond this count and wait for the next one.
  size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    // Read in place (most are not due); the entry is not touched once the call may push new
    // invokes and reallocate.
    Invoke& inv = invokes_[i];
    if (inv.cancelled || inv.frame_made >= frame_ || time_ + kEps < inv.due) continue;
    Component* c = inv.target.get();
    if (!c || c->destroying_) {
      inv.cancelled = true;
      continue;
    }
    // Settled before the call, so a cancel made inside it holds. The next time counts from the due
    // time, not from now, so a repeat does not drift: due at 1.0 with rate 0.5 and run at 1.02, it
    // is next due at 1.5. An entry runs at most once per pass.
    if (inv.rate > 0)
      inv.due += inv.rate;
    else
      inv.cancelled = true;
    if (const MethodInfo* m = c->type_->find_method(inv.method)) m->call(*c, 0);
  }
  std::erase_if(invokes_, [](const Invoke& i) { return i.cancelled; });
}

void World::sort_systems() {
  // Systems of equal order keep their relative places.
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

// --- Component and GameObject pieces that need the World ------------------------------------

void Component::set_enabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // A component not yet attached has no owner; its flag is read when it is added.
  if (owner_) owner_->world().component_enabled_changed(*this);
}

// Reads the flags rather than the live state, so inside awake() it can be true before on_enable
// has run.
bool Component::is_active_and_enabled() const { return enabled_ && owner_->active_in_hierarchy(); }

RoutineHandle Component::start_routine(Routine r) { return owner_->world().start_routine(*this, std::move(r)); }
void Component::stop_all_routines() { owner_->world().stop_routines_of(*this); }
void Component::invoke(std::string_view m, float delay) { owner_->world().invoke(*this, m, delay, -1); }
void Component::invoke_repeating(std::string_view m, float delay, float rate) {
  // A rate of zero or less makes it a single call after the delay.
  owner_->world().invoke(*this, m, delay, rate > 0 ? rate : -1);
}
void Component::cancel_invoke(std::string_view m) { owner_->world().cancel_invoke(*this, m); }
void Component::cancel_invoke() { owner_->world().cancel_invoke(*this, std::nullopt); }
bool Component::is_invoking(std::string_view m) const { return owner_->world().is_invoking(*this, m); }

bool Component::call(std::string_view method, int arg) {
  const MethodInfo* m = type_ ? type_->find_method(method) : nullptr;
  if (!m) {
    log::error("call: ", type_ ? type_->name : std::string("unregistered component"), " on \"", owner_->name,
               "\" has no method \"", method, "\"");
    return false;
  }
  // Runs at once, whether or not the component is enabled.
  m->call(*this, arg);
  return true;
}

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(&world), transform_(*this) {}
GameObject::~GameObject() = default;

bool GameObject::active_in_hierarchy() const {
  for (const GameObject* o = this; o; o = o->transform_.parent_) {
    if (!o->active_self_) return false;
  }
  return true;
}

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  // Taken before the flag flips, so the World can compare the two states.
  bool was = active_in_hierarchy();
  active_self_ = active;
  world_->object_activation_changed(*this, was);
}

Component* GameObject::get_component(std::string_view type_name) const {
  for (const auto& c : components_)
    if (!c->destroying_ && c->type_ && c->type_->name == type_name) return c.get();
  return nullptr;
}

Component* GameObject::add_component(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  // Ownership and the list entry must be in place first: this may run awake(), which can already
  // look for components on the object.
  world_->component_added(*raw);
  return raw;
}

Component* GameObject::add_component(std::unique_ptr<Component> c, const TypeInfo& made_from) {
  // Set ahead only when it is what the World's look-up by C++ type would find.
  if (made_from.found_by_type) c->type_ = &made_from;
  return add_component(std::move(c));
}

// --- Time ------------------------------------------------------------------------------------

float Time::delta_time() { return World::current().delta_time(); }
float Time::unscaled_delta_time() { return World::current().unscaled_delta_time(); }
double Time::time() { return World::current().time(); }
double Time::unscaled_time() { return World::current().unscaled_time(); }
// Gives the same value as unscaled_time(), the sum of the frame times passed to step_frame.
double Time::realtime_since_startup() { return World::current().unscaled_time(); }
float Time::time_scale() { return World::current().time_scale(); }
void Time::set_time_scale(float s) { World::current().set_time_scale(s); }
uint64_t Time::frame_count() { return World::current().frame_count(); }
bool Time::in_fixed_step() { return World::current().in_fixed_step(); }

}  // namespace bc
