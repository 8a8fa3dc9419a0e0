#pragma once
// A pooled bullet. The first frame it flies at ten times its speed, from then on at its speed;
// what it touches decides by tag whether it hurts, stops or flies on.
#include <cstdint>
#include <string>

#include "engine/core/math.h"
#include "pools/PoolsControll.h"

namespace bc {
class Rigidbody;
}

class danPlay : public CanPoolObject {
 public:
  float speed = 10;
  bc::Ref<bc::Rigidbody> rigid;
  bc::Vec3 vel{};
  std::string EnemyTarget = "StickMan";
  std::string BgLayer = "boxxe";
  std::string BgSprite = "boxbg";
  int idDan = 0;

  void start() override;
  void update() override;
  void on_trigger_enter(bc::Collider& other) override;
  void on_became_invisible() override;
  void on_disable() override;

  /// Launches along target (any length): body velocity vel × speed × 10 until the next frame.
  void setVel(bc::Vec3 target);

 private:
  static constexpr uint64_t kNotHeld = ~0ull;
  uint64_t fired_frame_ = ~0ull;
  // What update last set, and the physics step count then.
  uint64_t held_since_step_ = kNotHeld;
  const bc::Rigidbody* held_body_ = nullptr;
  bc::Vec3 held_velocity_{};
};
