#pragma once
// What a contact, trigger or query reports. Pointers are valid during the callback that gets
// them (objects destroyed in a callback are freed at the end of the frame).
#include <vector>

#include "engine/core/math.h"

namespace bc {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
  Vec3 point;
  /// Points from the other collider towards this one.
  Vec3 normal;
  /// Negative while the shapes overlap.
  float separation = 0;
  Collider* this_collider = nullptr;
  Collider* other_collider = nullptr;
};

/// Sent to each side of a contact, describing the other side.
struct Collision {
  /// The other side's body object when it has a body, else its collider's object.
  GameObject* game_object = nullptr;
  Collider* collider = nullptr;
  /// Null for a static collider.
  Rigidbody* rigidbody = nullptr;
  /// The other body's linear velocity minus this one's, both taken before the step in which
  /// the contact began. Its magnitude is the impact speed.
  Vec3 relative_velocity;
  std::vector<ContactPoint> contacts;

  /// Where the shapes touched: the middle of the contact points, or fallback when there are
  /// none (an exit). Effects of a hit belong here rather than at either object's origin.
  [[nodiscard]] Vec3 point_or(Vec3 fallback) const {
    if (contacts.empty()) return fallback;
    Vec3 sum{};
    for (const ContactPoint& p : contacts) sum += p.point;
    return sum / static_cast<float>(contacts.size());
  }
};

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

}  // namespace bc
