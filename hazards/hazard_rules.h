#pragma once
// The small decisions of the hazards, free of the engine so each can be checked on its own:
// trap speeds and waypoint stepping, the bullet's reaction to a tag, the bomb's trigger, the
// gun's aim and the volcano's choice of body.
#include <string_view>
#include <vector>

#include "engine/core/math.h"

enum class TrapType { stand = 0, rotate = 1, moving = 2 };

namespace hazard_rules {

/// A template speed of 0 selects the type's default: 5 units/s moving, 1°/frame rotating.
[[nodiscard]] float trap_speed(TrapType type, float speed);

struct MoveStep {
  bc::Vec3 position;
  int index = 0;
};
/// One frame of a moving trap: at most max_delta toward waypoint `index`, never past it; on
/// reaching it, the next waypoint (after the last, the first). No waypoints, or an index past
/// the end: nothing moves.
[[nodiscard]] MoveStep move_step(bc::Vec3 position, const std::vector<bc::Vec3>& waypoints, int index, float max_delta);

/// Degrees a rotating trap turns in one frame: 1 or −1 (rightToLeft) times speed.
[[nodiscard]] float rotate_step(float speed, bool rightToLeft);

/// What a bullet does on touching a collider with that tag.
enum class BulletHit {
  hurt,    // a target: sound, score, two effects, back to the pool
  stop,    // a vehicle part: effect, sound, back to the pool
  vanish,  // scenery: back to the pool
  pass,    // anything else: flies on
};
struct BulletTags {
  std::string_view target = "StickMan";
  std::string_view vehicle = "boxxe";
  std::string_view scenery = "boxbg";
};
[[nodiscard]] BulletHit bullet_hit(std::string_view tag, const BulletTags& tags);
/// Bullet kinds 1 and 2 draw damage themselves; every kind adds the last damage to the score.
[[nodiscard]] bool bullet_scores_damage(int idDan);

/// A contact sets a bomb off from trigger_force up.
[[nodiscard]] inline bool bomb_sets_off(float relative_speed, float trigger_force) {
  return relative_speed >= trigger_force;
}

/// The rotation about z that turns local up along dir (forward stays world +z).
[[nodiscard]] float up_along_deg(bc::Vec3 dir);

/// Which body a volcano throws for a collider entering it.
enum class VolcanoPush {
  none,
  figure,  // a rider or bystander part's own body; scores
  wheel,   // a vehicle part's own body named "banh"
  parent,  // a vehicle part without a body: its parent's
};
struct VolcanoTags {
  std::string_view vehicle = "boxxe";
  std::string_view rider = "StickMan";
  std::string_view bystander = "StickEnemy";
};
[[nodiscard]] VolcanoPush volcano_push(std::string_view tag, std::string_view name, bool has_body, bool parent_has_body,
                                       const VolcanoTags& tags);

}  // namespace hazard_rules
