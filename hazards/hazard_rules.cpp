/*
 * Turns plain values into decisions without keeping state or touching game objects. The callers
 * hold what must last: move_step, for instance, returns the next index and the trap stores it.
 */
#include "hazards/hazard_rules.h"

#include <cmath>

namespace hazard_rules {

float trap_speed(TrapType type, float speed) {
  // Any nonzero speed passes unchanged, negative ones included.
  if (speed != 0) return speed;
  switch (type) {
    case TrapType::moving:
      return 5;
    case TrapType::rotate:
      return 1;
    case TrapType::stand:
      return 0;
  }
  // Reached only if type holds a value outside the enum.
  return 0;
}

MoveStep move_step(bc::Vec3 position, const std::vector<bc::Vec3>& waypoints, int index, float max_delta) {
  if (waypoints.empty() || index < 0 || index >= static_cast<int>(waypoints.size())) return {position, index};
  const bc::Vec3 target = waypoints[static_cast<size_t>(index)];
  bc::Vec3 next = bc::Vec3::move_towards(position, target, max_delta);
  // With three waypoints, reaching index 2 gives 0. Distance left over in that frame is not spent
  // on the next leg.
  if (next == target) index = index + 1 >= static_cast<int>(waypoints.size()) ? 0 : index + 1;
  return {next, index};
}

float rotate_step(float speed, bool rightToLeft) { return speed * (rightToLeft ? -1.0f : 1.0f); }

// The order decides when two tags are set to the same text: target wins over vehicle, vehicle over
// scenery.
BulletHit bullet_hit(std::string_view tag, const BulletTags& tags) {
  if (tag == tags.target) return BulletHit::hurt;
  if (tag == tags.vehicle) return BulletHit::stop;
  if (tag == tags.scenery) return BulletHit::vanish;
  return BulletHit::pass;
}

bool bullet_scores_damage(int idDan) { return idDan == 1 || idDan == 2; }

// The angle is measured from up, counter-clockwise positive: (0, 1) gives 0, (1, 0) gives -90 and
// (-1, 0) gives 90.
float up_along_deg(bc::Vec3 dir) { return std::atan2(-dir.x, dir.y) * bc::kRad2Deg; }

VolcanoPush volcano_push(std::string_view tag, std::string_view name, bool has_body, bool parent_has_body,
                         const VolcanoTags& tags) {
  if (tag == tags.rider || tag == tags.bystander) return has_body ? VolcanoPush::figure : VolcanoPush::none;
  if (tag == tags.vehicle) {
    // A vehicle part with its own body under another name is left alone, even if its parent has a
    // body too.
    if (has_body) return name == "banh" ? VolcanoPush::wheel : VolcanoPush::none;
    return parent_has_body ? VolcanoPush::parent : VolcanoPush::none;
  }
  return VolcanoPush::none;
}

}  // namespace hazard_rules
