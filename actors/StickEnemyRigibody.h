#pragma once
// One body part of a bystander: built like a rider part, but it scores only through its figure
// and is flung with it when the rider or the vehicle strikes it.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace bc {
class Rigidbody;
class SpriteRenderer;
}  // namespace bc
class StickManEnemy;

class StickEnemyRigibody : public bc::Component {
 public:
  bc::Ref<bc::Rigidbody> thisRigibody;
  int idchidChar = 0;
  bc::Color colorThis;
  bc::Ref<bc::SpriteRenderer> spriteThis;
  bc::Ref<bc::SpriteRenderer> spriteBone;
  float MinForce = 10;
  float MaxForce = 16;
  bool vacham = false;
  float speedTween = 0.5f;
  std::string tag0 = "boxbg";
  std::string tag1 = "boxxe";
  std::string tag2 = "item2";
  std::string tag3 = "StickMan";
  bc::Ref<StickManEnemy> stickEnemy;

  void awake() override;
  void start() override;
  void on_collision_enter(const bc::Collision& c) override;
  void on_joint_break(float force) override;

  void setid();
  void colors();
  bc::Routine offColorx(float seconds);
};
