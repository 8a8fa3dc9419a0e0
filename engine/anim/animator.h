#pragma once
// Animator: plays the states of a controller on the objects below its own. Advanced once a
// frame by the AnimatorSystem (after the frame callbacks, routines and delayed calls), in
// scaled time unless update_mode is Unscaled; a disabled animator, or one on an inactive
// object, stands still. Enabling it (or activating its object) restarts the default state.
//
// Events call a registered method (Component::call) on every component of the animator's
// object that has it; each event fires once per pass over its time, also when a frame steps
// over it, and again on every loop. An event that plays another state, disables the animator
// or deactivates its object ends the rest of that frame's events of the old state.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim_clip.h"
#include "engine/core/component.h"
#include "engine/core/load_context.h"
#include "engine/core/live.h"
#include "engine/core/system.h"

namespace bc {

enum class AnimatorUpdateMode { Normal, Unscaled };

class Animator : public Component {
 public:
  /// Resource path of the controller ("anims/rider/controller", '@' allowed).
  std::string controller;
  /// State entered on enable; empty: the controller's default.
  std::string default_state;
  float speed = 1;
  AnimatorUpdateMode update_mode = AnimatorUpdateMode::Normal;

  /// Enters a state and poses its first frame now. With normalized_time < 0 a state that is
  /// already playing goes on; otherwise (or for another state) it starts at that normalized
  /// time. An unknown name leaves the current state and logs an error.
  void play(std::string_view state, float normalized_time = -1);
  [[nodiscard]] bool has_state(std::string_view state) const;
  /// Enters a state and poses it at normalized_time now, even on an inactive object (a picture
  /// of a template copy that never wakes). False, with an error line, for an unknown state.
  bool pose_now(std::string_view state, float normalized_time = 0);
  /// Empty while no state plays.
  [[nodiscard]] const std::string& current_state() const;
  /// Time in the state over the clip length: grows past 1 on loops, stays at 1 at the end of a
  /// clip that does not loop, and reads 1 for a clip of length 0.
  [[nodiscard]] float normalized_time() const;
  /// Seconds played in the current state (speeds applied).
  [[nodiscard]] double state_time() const { return time_; }

  /// Uses this controller instead of loading the `controller` path.
  void set_controller(std::shared_ptr<const AnimController> c);
  /// Has the controller read ahead on a worker while the rest of the object is built.
  void read_controller_ahead() const;
  [[nodiscard]] const AnimController* controller_data() const;

  /// One step of dt seconds of the animator's clock (already scaled or not); the system calls it.
  void advance(float dt);

  void awake() override;
  void on_enable() override;
  void on_destroy() override;

 private:
  struct Binding {
    const AnimCurve* curve = nullptr;
    Ref<GameObject> object;
  };
  void ensure_controller();
  void enter(const AnimState& s, float normalized_time);
  void bind();
  void pose(float clip_time);
  void fire_events(double from, double to, bool include_from);
  [[nodiscard]] float clip_time() const;

  std::shared_ptr<const AnimController> data_;
  bool loaded_ = false;
  const AnimState* state_ = nullptr;
  std::vector<Binding> bindings_;
  double time_ = 0;
  bool fresh_ = false;       // no advance since the state was entered
  uint64_t generation_ = 0;  // bumped on every state entry
  static const std::string kNone;
};

/// Advances every animator of its World once a frame.
class AnimatorSystem : public EngineSystem {
 public:
  explicit AnimatorSystem(World& world) : world_(world) {}
  void frame_update(float dt) override;
  [[nodiscard]] int order() const override { return -20; }

  void add(Animator& a);
  [[nodiscard]] size_t size() const { return animators_.size(); }

 private:
  World& world_;
  std::vector<Ref<Animator>> animators_;
};

template <>
struct FieldCodec<AnimatorUpdateMode> {
  static std::string type_name() { return "animator update mode"; }
  /// "normal" or "unscaled".
  static void load(AnimatorUpdateMode& out, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace bc
