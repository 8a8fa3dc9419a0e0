/*
 * Registers the animation types and gives a World the systems that advance them. The type
 * registration is done once per process, the systems are added per World.
 */
#include "engine/anim/register.h"

#include "engine/anim/animator.h"
#include "engine/anim/color_target.h"
#include "engine/anim/tween.h"
#include "engine/core/types.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"

namespace bc {

void register_anim_types() {
  // A second run would add SpriteRenderer's colour accessor again, as that list does not check for
  // duplicates.
  static bool done = false;
  if (done) return;
  done = true;
  types()
      .add<Animator>("Animator")
      .field("controller", &Animator::controller)
      .field("default_state", &Animator::default_state)
      .field("speed", &Animator::speed)
      .field("update_mode", &Animator::update_mode)
      .on_loaded(&Animator::read_controller_ahead);
  add_color_member(&SpriteRenderer::color);
}

void add_anim_systems(World& world) {
  // Each system is checked separately, so a World that already has one gets just the other.
  if (!world.system<AnimatorSystem>()) world.add_system(std::make_unique<AnimatorSystem>(world));
  if (!world.system<TweenSystem>()) world.add_system(std::make_unique<TweenSystem>(world));
}

}  // namespace bc
