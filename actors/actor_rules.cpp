/*
 * Decides what a contact, a turn, a tilt or a drive step leads to, using only its arguments, so
 * equal input gives equal output. For contacts, block_of and contact_class reduce tag and speed to
 * two enums, and the reaction functions turn that pair into a plain record which the body part
 * components carry out. A field left at its default means that nothing happens for it, and the
 * default cooldown starts no routine.
 */
#include "actors/actor_rules.h"

#include <array>
#include <cmath>
#include <string_view>

namespace actor_rules {

ContactClass contact_class(float speed, float min_force, float max_force) {
  // The higher limit is tested first, or a break would be taken for a hit. With limits 10 and 16,
  // speed 9.9 is light, 10 is a hit and 16 is a break.
  if (speed >= max_force) return ContactClass::brk;
  if (speed >= min_force) return ContactClass::hit;
  return ContactClass::light;
}

Block block_of(std::string_view other_tag, bool other_has_joint, const Tags& tags, bool figure_is_rider) {
  if (other_tag == tags.vehicle) return other_has_joint ? Block::vehicle_jointed : Block::vehicle;
  if (other_tag == tags.scenery) return Block::scenery;
  if (other_tag == tags.item) return Block::item;
  if (other_tag == tags.figure) return figure_is_rider ? Block::bystander : Block::rider;
  return Block::other;
}

namespace {

constexpr Sound kHard{EffectName::vachammanh, 6};
constexpr Sound kBone{EffectName::XuongGay, 3};
constexpr Sound kLight{EffectName::Vacham, 1};

// The bone break sequence up to (not including) its last step, the vehicle's joints.
RiderReaction bone_break() {
  RiderReaction r;
  r.sound = kBone;
  r.bone = Bone::show;
  r.bone_counted = true;
  r.cooldown = Cooldown::off_color_kept;
  r.dame = {1};
  r.all = {3};
  r.effect = 5;
  return r;
}

RiderReaction rider_home(Block block, ContactClass cls) {
  RiderReaction r;
  if (block != Block::vehicle && block != Block::scenery) return r;
  switch (cls) {
    case ContactClass::hit:
      r.red_now = true;
      r.cooldown = Cooldown::off_color;
      r.effect = 1;
      break;
    case ContactClass::brk:
      // The bone is switched on without showBone, so this does not start its fade.
      r.bone = Bone::activate_only;
      r.cooldown = block == Block::vehicle ? Cooldown::off_colorx : Cooldown::off_color;
      r.effect = 0;
      break;
    case ContactClass::light:
      break;
  }
  return r;
}

}  // namespace

RiderReaction rider_reaction(Block block, ContactClass cls, bool home) {
  if (home) return rider_home(block, cls);
  RiderReaction r;
  switch (block) {
    case Block::vehicle:
      if (cls == ContactClass::hit) {
        r.sound = kHard;
        r.cooldown = Cooldown::off_color_kept;
        r.effect = 5;
        r.dame = {0};
        r.all = {0};
      } else if (cls == ContactClass::brk) {
        // This replaces the whole record, so car_joints has to be set after it.
        r = bone_break();
        r.car_joints = true;
      } else {
        r.cooldown = Cooldown::off_colorx;
      }
      break;
    case Block::scenery:
      if (cls == ContactClass::hit) {
        r.sound = kHard;
        r.cooldown = Cooldown::off_color_kept;
        r.effect = 5;
        r.dame = {0};
      } else if (cls == ContactClass::brk) {
        r = bone_break();
      } else {
        r.cooldown = Cooldown::off_colorx;
        r.sound = kLight;
        r.dame = {3};
        r.effect = 3;
      }
      // Added after the branches so that it follows whatever they set: a break ends with kinds {3,
      // 0}, a hit or a light touch with {0}.
      r.all.push_back(0);
      r.release_springs = true;
      r.car_joints = true;
      break;
    case Block::item:
      // Items react the same at any speed; cls is not consulted.
      r.cooldown = Cooldown::off_color_kept;
      r.dame = {5};
      r.all = {0};
      r.effect = 5;
      r.car_joints = true;
      break;
    case Block::bystander:
      r.cooldown = Cooldown::off_color_kept;
      r.fling = true;
      r.effect = 5;
      r.car_joints = true;
      break;
    case Block::vehicle_jointed:
    case Block::rider:
    case Block::other:
      break;
  }
  return r;
}

EnemyReaction enemy_reaction(Block block, ContactClass cls, bool home) {
  EnemyReaction r;
  if (home) return r;
  bool vehicle = block == Block::vehicle || block == Block::vehicle_jointed;
  if (vehicle || block == Block::rider) {
    if (cls == ContactClass::hit) {
      r.sound = kHard;
    } else if (cls == ContactClass::brk) {
      r.sound = kBone;
      r.bone = Bone::show;
    } else {
      r.cooldown = Cooldown::off_colorx;
    }
    // Speed decides only sound, bone, effect, vehicle joints and cooldown. Even a light touch from
    // the vehicle or rider releases and flings the bystander.
    if (cls != ContactClass::light) {
      r.effect = 5;
      r.car_joints = vehicle;
    }
    r.release = true;
    r.fling = true;
  } else if (block == Block::item) {
    r.effect = 5;
    r.fling = true;
  }
  return r;
}

MapTuning map_tuning(int stored_map, bool template_dh) {
  switch (stored_map) {
    case 6:
    case 8:
    case 9:
    case 10:
    case 12:
    case 13:
      return {1, true};
    default:
      return {8, template_dh};
  }
}

float drive_grow(float ccc, float xy, float dt, int forceFly) {
  // The limit is tested before adding, so the result may end slightly above 2. With xy 1, dt 0.02
  // and forceFly 1, a value of 2 becomes 2.02 and then stays; with forceFly 8 each step adds only
  // 0.0025. forceFly must not be 0.
  if (ccc <= 2) ccc += xy * dt / static_cast<float>(forceFly);
  return ccc;
}

// 290° is the same tilt as −70°, so the range is entered after 135° of turn one way but after 70°
// the other.
bool rolled_over(float euler_z_deg) { return euler_z_deg >= 135.0f && euler_z_deg <= 290.0f; }

bool obstacle_hard(float speed) { return speed >= 16.0f; }

int part_id(std::string_view name) {
  // The position in this table is the id. Reordering it would change the root test for id 1 and
  // the slots used in listIDpart.
  static constexpr std::array<std::string_view, 15> kNames = {"",      "spine1", "armLU", "armRU",  "armLL",
                                                              "armRL", "head",   "legLU", "legRU",  "legLL",
                                                              "legRL", "footL",  "footR", "spine2", "spine3"};
  for (size_t id = 1; id < kNames.size(); ++id)
    if (kNames[id] == name) return static_cast<int>(id);
  return 0;
}

FlipStep flip_step(float rotation, float angular_z) {
  rotation += angular_z;
  // The excess is dropped, not carried over: at 100 per call the sum reaches 300, and the fourth
  // call passes 360 at 400, reports a flip and returns 0.
  if (std::fabs(rotation) > 360.0f) return {0.0f, true};
  return {rotation, false};
}

FadeStep fade_step(float abc) {
  abc -= 5;
  return {abc, abc <= 0};
}

}  // namespace actor_rules
