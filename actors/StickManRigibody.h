#pragma once
// One body part of the rider: knows its id from its name, registers with the run controller,
// holds the pose spring, and turns every contact into damage, sound, effects, score and bone
// breaks. Part "spine1" is the root: it alone runs the air, flip and low-speed tests.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/template_ref.h"

namespace bc {
class Rigidbody;
class SpriteRenderer;
}  // namespace bc

class StickManRigibody : public bc::Component {
 public:
  /// Effects of the home scene's decorative rider, by entry (0 bone break, 1 hit); the home
  /// controller fills it.
  static inline std::vector<bc::TemplateRef> home_effall;

  bc::Ref<bc::Rigidbody> thisRigibody;
  int idchidChar = 0;
  bc::Color colorThis;
  bool checkHead = false;
  bool dmmx = false;
  float MinForce = 10;
  float MaxForce = 16;
  bool vacham = false;
  bc::Ref<bc::SpriteRenderer> spriteThis;
  bc::Ref<bc::SpriteRenderer> spriteBone;
  std::string tag0 = "boxbg";
  std::string tag1 = "boxxe";
  std::string tag2 = "item2";
  std::string tag3 = "StickEnemy";
  bc::RoutineHandle coroutineX;
  float _blowRadius = 3;
  float _rotation = 0;

  void awake() override;
  void start() override;
  void update() override;
  void fixed_update() override;
  void on_collision_enter(const bc::Collision& c) override;
  void on_joint_break(float force) override;

  void setid();
  void faleSpring();
  void dellSpring();
  void colors();
  void UpdateColor(bc::Color newColor);
  void checkAir();
  bc::Routine offColor(float seconds);
  bc::Routine offColorx(float seconds);

 private:
  void bone_break_counted();
  void place_effect(int entry, bool home, bc::Vec3 at);
};
