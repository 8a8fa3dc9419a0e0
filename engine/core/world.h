#pragma once
// The World owns every object of the process and runs the frame:
//   1. input (systems' frame_begin);
//   2. physics: while the accumulator holds a 0.02 s step: physics-step callbacks, the world
//      step and its events (systems' physics_step), then routines waiting for the step;
//   2b. pointer events (systems' pointer_events): UI presses, taps on scene objects;
//   3. frame callbacks, routines waiting a frame / seconds / a condition, due delayed calls,
//      systems' frame_update, late frame callbacks;
//   4. systems' render, then routines waiting for the end of the frame;
//   5. objects marked destroyed are freed; a requested scene load happens.
// One World is current at a time (World::current()); tests make their own.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/frame_profile.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/system.h"
#include "engine/core/template_ref.h"

namespace bc {

struct RoutineState;
class Scheduler;

/// A background scene load: progress stops at 0.9 until activation is allowed.
class AsyncLoad {
 public:
  AsyncLoad();
  ~AsyncLoad();
  bool allow_scene_activation = true;
  [[nodiscard]] float progress() const { return progress_; }
  [[nodiscard]] bool is_done() const { return done_; }
  [[nodiscard]] const std::string& scene() const { return scene_; }

 private:
  friend class World;
  std::string scene_;
  float progress_ = 0;
  bool done_ = false;
  std::shared_ptr<const nlohmann::json> parsed_;  // the scene read, until it is activated
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The World the frame loop is running (the most recently constructed live one).
  [[nodiscard]] static World& current();
  [[nodiscard]] static World* current_or_null();

  // --- Frame -------------------------------------------------------------------------------
  /// Runs one frame of real_dt seconds of the clock.
  void step_frame(double real_dt);
  [[nodiscard]] uint64_t frame_count() const { return frame_; }

  // --- Time --------------------------------------------------------------------------------
  [[nodiscard]] float delta_time() const { return in_fixed_ ? kFixed : dt_; }
  [[nodiscard]] float unscaled_delta_time() const { return unscaled_dt_; }
  [[nodiscard]] double time() const { return time_; }
  [[nodiscard]] double unscaled_time() const { return unscaled_time_; }
  [[nodiscard]] float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
  [[nodiscard]] bool in_fixed_step() const { return in_fixed_; }
  [[nodiscard]] uint64_t physics_steps() const { return physics_steps_; }
  /// Grows with every component added to an object of this World: a reader that sorted objects
  /// by their components knows the sorting still holds while this stays the same.
  [[nodiscard]] uint64_t component_additions() const { return component_additions_; }
  /// Some object is marked destroyed and not yet freed: while false, no object's destroying()
  /// is true (a reader walking many objects need not ask each).
  [[nodiscard]] bool destroys_pending() const { return !destroy_queue_.empty(); }
  /// Time split of the frames run so far (means over every frame, and the last frame).
  [[nodiscard]] const FrameProfile& profile() const { return profile_; }
  [[nodiscard]] FrameProfile& profile() { return profile_; }

  // --- Objects -----------------------------------------------------------------------------
  /// A new empty active object, under parent when given (local pose zero).
  GameObject* create_object(std::string name, Transform* parent = nullptr);
  /// Marks an object (and everything below it) for destruction at the end of the frame.
  void destroy(GameObject* o);
  void destroy(GameObject* o, float delay_scaled_seconds);
  void destroy(Component* c);
  /// Keeps a root object (and its hierarchy) across scene loads.
  void dont_destroy_on_load(GameObject* o);

  /// First active object with that name (or path "a/b"), searching roots in creation order.
  [[nodiscard]] GameObject* find(std::string_view name_or_path) const;
  [[nodiscard]] std::vector<GameObject*> find_with_tag(std::string_view tag) const;
  template <class T>
  [[nodiscard]] T* find_object_of_type() const;
  [[nodiscard]] std::vector<GameObject*> roots() const;
  [[nodiscard]] size_t object_count() const { return objects_.size(); }

  // --- Templates ---------------------------------------------------------------------------
  /// Builds a copy of a template; creation and enable ran on every component when it returns.
  GameObject* instantiate(const TemplateRef& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
  GameObject* instantiate(const TemplateRef& t, Transform* parent = nullptr);
  /// Parsed template data, loaded once; null (with an error line) when missing or malformed.
  [[nodiscard]] const nlohmann::json* template_data(const std::string& path);

  // --- Scenes ------------------------------------------------------------------------------
  /// Replaces the current scene at the end of this frame.
  void load_scene(std::string_view name);
  void load_scene(int build_index);
  AsyncLoad* load_scene_async(std::string_view name);
  AsyncLoad* load_scene_async(int build_index);
  /// Loads a scene now (start-up and tests): unloads the current one first.
  bool load_scene_now(std::string_view name);
  [[nodiscard]] const std::string& scene_name() const { return scene_name_; }
  /// The scene a load by name has asked for, until the load happens at the end of the frame.
  [[nodiscard]] const std::optional<std::string>& pending_scene() const { return pending_scene_; }
  [[nodiscard]] int scene_build_index() const;
  /// Scene names in build order (resources/scenes/build_order.json).
  [[nodiscard]] const std::vector<std::string>& build_order();
  /// Builds objects from scene-format data into the current scene; returns the roots.
  std::vector<GameObject*> build_objects(const nlohmann::json& scene, const std::string& file_name);

  // --- Process ---------------------------------------------------------------------------
  /// Asks the app to stop after this frame with the given exit code.
  void request_quit(int exit_code) { quit_code_ = exit_code; }
  [[nodiscard]] std::optional<int> quit_requested() const { return quit_code_; }
  /// Fraction of a physics step left in the accumulator after this frame's steps (for drawing).
  [[nodiscard]] double fixed_alpha() const { return accumulator_ / kFixed; }

  // --- Systems -----------------------------------------------------------------------------
  template <class S>
  S* add_system(std::unique_ptr<S> s);
  template <class S>
  [[nodiscard]] S* system() const;

  // --- Internals used by components --------------------------------------------------------
  void component_added(Component& c);
  void component_enabled_changed(Component& c);
  RoutineHandle start_routine(Component& owner, Routine r);
  void stop_routines_of(const Component& owner);
  [[nodiscard]] Scheduler& scheduler() { return *scheduler_; }
  void invoke(Component& c, std::string_view method, float delay, float rate);
  void cancel_invoke(const Component& c, std::optional<std::string_view> method);
  [[nodiscard]] bool is_invoking(const Component& c, std::string_view method) const;
  void object_activation_changed(GameObject& o, bool was_active_in_hierarchy);

 private:
  static constexpr float kFixed = 0.02f;
  struct Invoke {
    Ref<Component> target;
    std::string method;
    double due = 0;
    float rate = -1;  // < 0: once
    uint64_t frame_made = 0;
    bool cancelled = false;
  };
  struct TimedDestroy {
    Ref<GameObject> object;
    double due;
  };

  void flush_starts();
  void run_fixed_step();
  void run_invokes();
  void free_destroyed();
  void free_object(GameObject* o);
  void activate_tree(GameObject& o);
  void deactivate_tree(GameObject& o);
  void awake_and_enable(Component& c);
  void disable(Component& c);
  void unload_scene();
  bool activate_scene_data(const nlohmann::json& scene, const std::string& name);
  std::shared_ptr<const nlohmann::json> read_scene(const std::string& name);
  void build_object_into(const nlohmann::json& j, GameObject* parent, class ObjectBuilder& b,
                         std::vector<GameObject*>& made);
  std::string scene_for_index(int index);
  GameObject* build_template(const TemplateRef& t, Transform* parent, const Vec3* position, const Quat* rotation);
  void sort_systems();
  enum Pass { kUpdate, kLateUpdate, kFixedUpdate, kPassCount };
  template <class F>
  void for_each_live_component(Pass pass, F&& f);
  [[nodiscard]] static bool called_by_passes(const Component& c);
  void forget_destroying_components();

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // creation order
  // Per pass, the components whose type overrides that callback (or is unregistered), in
  // creation order.
  std::vector<Component*> pass_lists_[kPassCount];
  // Grows whenever a component may start or stop being called by the passes (started, enabled,
  // disabled, destroyed) and whenever a pass list changes.
  uint64_t live_changes_ = 0;
  // Per pass, the places in its list of the components it calls, as they were at live_changes_
  // == made: most of a list is switched off or not started.
  struct LiveEntries {
    std::vector<size_t> at;
    uint64_t made = ~0ull;
  };
  LiveEntries live_entries_[kPassCount];
  std::vector<Ref<Component>> pending_start_;
  std::vector<GameObject*> destroy_queue_;
  std::vector<Component*> component_destroy_queue_;
  std::vector<TimedDestroy> timed_destroys_;
  std::vector<Invoke> invokes_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unordered_map<std::type_index, EngineSystem*> systems_by_type_;
  // Changes with the set of systems and differs between worlds: what a kept lookup checks.
  uint64_t systems_stamp_ = next_systems_stamp();
  static uint64_t next_systems_stamp();
  std::unique_ptr<Scheduler> scheduler_;
  std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> template_cache_;
  std::vector<std::string> build_order_;

  std::string scene_name_;
  std::optional<std::string> pending_scene_;
  std::unique_ptr<AsyncLoad> async_load_;

  float dt_ = 0, unscaled_dt_ = 0, time_scale_ = 1;
  double time_ = 0, unscaled_time_ = 0, accumulator_ = 0;
  uint64_t frame_ = 0, physics_steps_ = 0;
  uint64_t component_additions_ = 0;
  FrameProfile profile_;
  bool in_fixed_ = false;
  int building_ = 0;
  std::optional<int> quit_code_;  // > 0 while data is being built: creation waits for activation
  World* previous_current_ = nullptr;
};

template <class T>
T* World::find_object_of_type() const {
  for (const auto& o : objects_)
    if (o->active_in_hierarchy() && !o->destroying())
      if (T* t = o->get_component<T>()) return t;
  return nullptr;
}

template <class S>
S* World::add_system(std::unique_ptr<S> s) {
  S* raw = s.get();
  systems_by_type_[std::type_index(typeid(S))] = raw;
  systems_stamp_ = next_systems_stamp();
  systems_.push_back(std::move(s));
  sort_systems();
  return raw;
}

template <class S>
S* World::system() const {
  // Asked many times a frame (the physics, sound and replay rooms, input): the last answer for
  // each type is kept with the stamp of the systems it came from, since the lookup by type
  // hashes the type's name.
  struct Found {
    uint64_t stamp = 0;
    S* system = nullptr;
  };
  thread_local Found last;
  if (last.stamp != systems_stamp_) {
    auto it = systems_by_type_.find(std::type_index(typeid(S)));
    last = {systems_stamp_, it == systems_by_type_.end() ? nullptr : static_cast<S*>(it->second)};
  }
  return last.system;
}

}  // namespace bc
