#pragma once
// The small decisions of the vehicle, rider and bystander components, kept free of the engine so
// each can be checked on its own: contact classes, the per-map tuning, roll-over, flip counting,
// the drive's growth, body-part ids and the reaction tables of a rider or bystander contact.
#include <optional>
#include <string_view>
#include <vector>

#include "presentation/EffectName.h"

namespace actor_rules {

// --- Contacts -------------------------------------------------------------------------------

enum class ContactClass { light, hit, brk };

/// light below min_force, hit from min_force, break from max_force.
[[nodiscard]] ContactClass contact_class(float speed, float min_force = 10, float max_force = 16);

/// What the other side of a rider or bystander contact is, from its tag (and, for a vehicle
/// part, whether it carries a hinge or fixed joint).
enum class Block { vehicle, vehicle_jointed, scenery, item, bystander, rider, other };

struct Tags {
  std::string_view scenery = "boxbg";      // tag0
  std::string_view vehicle = "boxxe";      // tag1
  std::string_view item = "item2";         // tag2
  std::string_view figure = "StickEnemy";  // tag3: the bystanders for a rider, the rider for a bystander
};

/// Tested in the order vehicle, scenery, item, tag3; tag3 gives `bystander` for a rider and
/// `rider` for a bystander (figure_is_rider).
[[nodiscard]] Block block_of(std::string_view other_tag, bool other_has_joint, const Tags& tags, bool figure_is_rider);

/// The routine a contact starts, which is what ends the part's cooldown.
enum class Cooldown {
  forever,         // no routine: the part stays in cooldown
  off_color_kept,  // offColor(1), its handle kept in coroutineX (the previous one stopped)
  off_color,       // offColor(1), handle not kept
  off_colorx,      // offColorx(1)
};

enum class Bone { none, show, activate_only };

struct Sound {
  EffectName effect;
  int clips;  // a clip index drawn from 0 to clips − 1
};

/// Everything one contact of a rider part does, in the order the component carries it out:
/// sound, cooldown routine, bone, damage and score calls, effect, spring release, the vehicle's
/// joints, the bystander's fling.
struct RiderReaction {
  Cooldown cooldown = Cooldown::forever;
  std::optional<Sound> sound;
  bool red_now = false;  // home: the sprite turns red before the routine
  Bone bone = Bone::none;
  bool bone_counted = false;     // intBra + 1 and the head's slow motion
  std::vector<int> dame;         // addscoreDame kinds, in order (the head's 1 becomes 2)
  std::vector<int> all;          // addscoreall kinds, in order, after the damage
  int effect = -1;               // effall entry placed at the part
  bool release_springs = false;  // fixUseSpring and fixHingeNew(1500)
  bool car_joints = false;       // fixfixjointcar() when the vehicle registered force points
  bool fling = false;            // the bystander's offCheckVC
};

/// The rider part's reaction to a contact that found it ready. home: the decorative scene.
[[nodiscard]] RiderReaction rider_reaction(Block block, ContactClass cls, bool home);

struct EnemyReaction {
  Cooldown cooldown = Cooldown::forever;
  std::optional<Sound> sound;
  Bone bone = Bone::none;
  int effect = -1;
  bool car_joints = false;
  bool release = false;  // the figure's hindeRigibody()
  bool fling = false;    // the figure's offCheckVC(other position, speed)
};

[[nodiscard]] EnemyReaction enemy_reaction(Block block, ContactClass cls, bool home);

// --- Vehicle --------------------------------------------------------------------------------

struct MapTuning {
  int forceFly = 8;
  bool boolcheckDH = false;
};

/// Maps 6, 8, 9, 10, 12 and 13 drive at full growth and use the alternative centre of mass.
[[nodiscard]] MapTuning map_tuning(int stored_map, bool template_dh);

/// The drive's strength after one physics step: grows by xy·dt/forceFly while it is at most 2.
[[nodiscard]] float drive_grow(float ccc, float xy, float dt, int forceFly);

/// The vehicle has turned over: Euler z between 135° and 290° inclusive.
[[nodiscard]] bool rolled_over(float euler_z_deg);

/// An obstacle hit hard enough to arm the joints.
[[nodiscard]] bool obstacle_hard(float speed);

// --- Rider ----------------------------------------------------------------------------------

/// Body-part id from the exact object name; 0 for any other name.
[[nodiscard]] int part_id(std::string_view name);

struct FlipStep {
  float rotation = 0;  // the accumulator after this frame
  bool flipped = false;
};

/// Adds the angular speed about z (as reported) to the accumulator; past 360 in either
/// direction it counts a flip and starts again from 0.
[[nodiscard]] FlipStep flip_step(float rotation, float angular_z);

/// One frame of the bone fade on a 0..255 opacity: minus 5; done at 0 or below.
struct FadeStep {
  float abc = 0;
  bool done = false;
};
[[nodiscard]] FadeStep fade_step(float abc);

}  // namespace actor_rules
