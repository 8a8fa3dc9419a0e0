#pragma once
// Tweens: a value glides from where it is to an end value over a duration, shaped by an easing
// curve. Made through the functions in bc::tween, configured fluently on the returned handle:
//
//   bc::tween::move(coin, target, 0.8f).ease(bc::Ease::InCubic).delay(0.3f)
//       .on_complete([this] { land(); });
//
// The TweenSystem of the object's World advances them once a frame (after the animators), in
// scaled time unless ignore_time_scale() is set. The start value is read when the delay is
// over (unless from() gave one). A tween lands exactly on its end value on its last frame and
// then calls on_complete. A tween whose target object has been freed ends without callbacks;
// cancelling ends it without callbacks too.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/ease.h"
#include "engine/core/live.h"
#include "engine/core/math.h"
#include "engine/core/system.h"

namespace bc {

class GameObject;
class World;
class TweenSystem;
struct TweenState;

enum class TweenLoop { None, Repeat, PingPong };

/// A handle to one tween; every setter is ignored once the tween has ended. Copyable.
class Tween {
 public:
  Tween() = default;

  Tween& ease(Ease e);
  /// Seconds before the tween starts moving (once, not before every loop).
  Tween& delay(float seconds);
  /// Plays the tween `cycles` times from its start value again (-1: until cancelled).
  Tween& repeat(int cycles = -1);
  /// Goes there and back: each cycle is one way; 2 cycles is there and back (-1: forever).
  Tween& ping_pong(int cycles = -1);
  /// Runs in real time: goes on at time scale 0.
  Tween& ignore_time_scale(bool on = true);
  /// Duration from the distance to cover at this many units (or degrees) per second.
  Tween& speed(float units_per_second);
  /// Start value instead of the current one.
  Tween& from(float v);
  Tween& from(Vec3 v);
  Tween& from(Color c);
  /// Every frame after the new value is applied: the value for tween::value, the eased
  /// fraction (0 at start, 1 at the end) for the others.
  Tween& on_update(std::function<void(float)> fn);
  Tween& on_complete(std::function<void()> fn);

  void cancel();
  /// True until the tween has completed, been cancelled or lost its target.
  [[nodiscard]] bool running() const;
  [[nodiscard]] uint64_t id() const { return id_; }

 private:
  friend class TweenSystem;
  Tween(TweenSystem* system, uint64_t id);
  [[nodiscard]] TweenState* state() const;
  Ref<TweenSystem> system_;
  uint64_t id_ = 0;
};

class TweenSystem : public EngineSystem, public Object {
 public:
  explicit TweenSystem(World& world);
  ~TweenSystem() override;

  void frame_update(float dt) override;
  [[nodiscard]] int order() const override { return -10; }

  /// Tweens that have not ended.
  [[nodiscard]] size_t active_count() const;
  void cancel(uint64_t id);
  /// Cancels every tween of that target object.
  void cancel(const GameObject& target);
  [[nodiscard]] bool is_tweening(const GameObject& target) const;

  // Used by bc::tween's functions.
  Tween add(std::unique_ptr<TweenState> s);
  [[nodiscard]] TweenState* find(uint64_t id) const;

 private:
  World& world_;
  std::vector<std::unique_ptr<TweenState>> tweens_;
  std::vector<std::unique_ptr<TweenState>> incoming_;  // made while the tweens are advancing
  uint64_t next_id_ = 1;
  bool ticking_ = false;
};

namespace tween {

/// World position of obj to `to`.
Tween move(GameObject* obj, Vec3 to, float seconds);
/// Local position of obj to `to`.
Tween move_local(GameObject* obj, Vec3 to, float seconds);
/// Local scale of obj to `to`.
Tween scale(GameObject* obj, Vec3 to, float seconds);
/// Local rotation about z to `to_deg`, from the current angle read in (-180, 180]; the angle is
/// tweened as a number, so 360 from 0 is one whole turn.
Tween rotate_z(GameObject* obj, float to_deg, float seconds);
/// A number from `from` to `to`, handed to on_update each frame. With an owner the tween ends
/// when that object is freed; without one it lives in the current World.
Tween value(GameObject* owner, float from, float to, float seconds, std::function<void(float)> on_update);
/// Colour of obj (its sprite, UI graphic or other ColorTarget: see color_target.h) to `to`.
Tween color(GameObject* obj, Color to, float seconds);
/// Alpha of obj's colour to `to`.
Tween alpha(GameObject* obj, float to, float seconds);

void cancel(uint64_t id);
void cancel(GameObject* obj);
[[nodiscard]] bool is_tweening(GameObject* obj);

}  // namespace tween
}  // namespace bc
