#pragma once
// Start-up of the animation room: component types for scene and template data, and the two
// systems a World needs so that animators and tweens advance. Add the systems before loading
// the first scene.
namespace bc {

class World;

/// Registers Animator (fields "controller", "default_state", "speed", "update_mode") and makes
/// SpriteRenderer's colour reachable by clips and tweens. Safe to call more than once.
void register_anim_types();

/// Adds an AnimatorSystem and a TweenSystem to the World unless it has them.
void add_anim_systems(World& world);

}  // namespace bc
