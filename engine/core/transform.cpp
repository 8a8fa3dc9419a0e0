/*
 * Stores each transform's pose relative to its parent and derives the world pose from it on
 * demand. A setter writes local values and marks the transform and its subtree stale; a later read
 * goes up through stale parents, recomputes and clears the flag. A fresh transform therefore has
 * fresh ancestors, and a stale one has stale descendants, which lets marking stop early. Two
 * process-wide counters tell readers whether a pose or a parent link has changed, and a watched
 * transform also puts itself on its watcher's list. Re-parenting reports to the World, because a
 * new parent can switch the object on or off.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace bc {

Transform* Transform::parent() const { return parent_ ? &parent_->transform() : nullptr; }

namespace {
// Shared by every transform, so a version is never reused by another object at the same address.
uint64_t g_world_versions = 0;
// Raised by set_parent, and by the World once for each batch of objects it frees.
uint64_t g_hierarchy_changes = 0;
}  // namespace

void Transform::mark_world_stale() {
  // Nobody has read the pose since the last change, so the version, the watcher and the subtree
  // already know. A watcher that takes the transform off its list must therefore read the pose as
  // well, or the next change stops here and is not listed.
  if (world_stale_) return;
  world_stale_ = true;
  world_version_ = ++g_world_versions;
  note_move();
  for (GameObject* c : children_) c->transform_.mark_world_stale();
}

uint64_t Transform::pose_changes() { return g_world_versions; }
uint64_t Transform::hierarchy_changes() { return g_hierarchy_changes; }
void Transform::count_hierarchy_change() { ++g_hierarchy_changes; }

void Transform::watch_moves(Component& watcher, std::vector<Transform*>& moves) {
  // Leaves the former list first: one flag serves whichever list is watched, so an entry left
  // behind could no longer be tracked.
  unwatch_moves();
  move_watcher_ = &watcher;
  moves_ = &moves;
  list_move();
}

void Transform::unwatch_moves() {
  // The destructor comes through here too, so a watcher's list keeps no pointer to a dead
  // transform.
  if (move_listed_) std::erase(*moves_, this);
  move_listed_ = false;
  move_watcher_ = nullptr;
  moves_ = nullptr;
}

void Transform::list_move() {
  move_listed_ = true;
  moves_->push_back(this);
}

void Transform::recompute_world() const {
  if (parent_) {
    const Transform& p = parent_->transform();
    // The parent must be fresh before its cached values are used; this recurses up to the nearest
    // fresh ancestor or the root.
    p.refresh_world();
    // With the parent at x = 10, unturned and at scale 2, a local x of 3 gives 10 + 2 * 3 = 16.
    world_position_ = p.world_position_ + p.world_rotation_ * Vec3::scale(p.world_scale_, local_position_);
    world_rotation_ = (p.world_rotation_ * local_rotation_).normalized();
    world_scale_ = Vec3::scale(p.world_scale_, local_scale_);
  } else {
    world_position_ = local_position_;
    world_rotation_ = local_rotation_;
    world_scale_ = local_scale_;
  }
  world_stale_ = false;
}

void Transform::set_position(Vec3 p) {
  // Reading the parent's inverse refreshes the parent but leaves this transform's own cache alone.
  local_position_ = parent_ ? parent_->transform().inverse_transform_point(p) : p;
  mark_world_stale();
}

void Transform::set_rotation(Quat q) {
  local_rotation_ = parent_ ? (parent_->transform().rotation().inverse() * q).normalized() : q.normalized();
  mark_world_stale();
}

void Transform::set_pose(Vec3 p, Quat q) {
  if (!parent_) {
    local_position_ = p;
    local_rotation_ = q.normalized();
    // Marking comes before the world values are written: it raises the version, lists the move and
    // makes the children stale. Only then may this transform's own flag be cleared.
    mark_world_stale();
    world_position_ = local_position_;
    world_rotation_ = local_rotation_;
    world_scale_ = local_scale_;
    world_stale_ = false;
    return;
  }
  const Transform& up = parent_->transform();
  // Clearing the stale flag at the end is allowed only under a fresh parent, so the parent is
  // refreshed first.
  up.refresh_world();
  if (set_pose_in_plain_frame(up, p, q)) return;
  // The same steps as inverse_transform_point, set_rotation and recompute_world, in their order.
  const Vec3 s = up.world_scale_;
  const Vec3 d = up.world_rotation_.inverse() * (p - up.world_position_);
  auto safe = [](float v, float k) { return k != 0 ? v / k : 0.0f; };
  local_position_ = {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
  local_rotation_ = (up.world_rotation_.inverse() * q).normalized();
  mark_world_stale();
  world_position_ = up.world_position_ + up.world_rotation_ * Vec3::scale(up.world_scale_, local_position_);
  world_rotation_ = (up.world_rotation_ * local_rotation_).normalized();
  world_scale_ = Vec3::scale(up.world_scale_, local_scale_);
  world_stale_ = false;
}

namespace {
/// Finite and not a negative zero: adding the zeros that a turn by nothing makes (products with
/// its zero parts) leaves such a value's bits as they are.
bool plain(float v) {
  // An ordinary compare finds -0.0 equal to 0.0, so the bits are tested. An exponent of all ones
  // means infinity or NaN.
  const uint32_t bits = std::bit_cast<uint32_t>(v);
  return bits != 0x80000000u && (bits & 0x7F800000u) != 0x7F800000u;
}
bool plain(Vec3 v) { return plain(v.x) && plain(v.y) && plain(v.z); }
bool plain(Quat q) { return plain(q.x) && plain(q.y) && plain(q.z) && plain(q.w); }
/// Turned by nothing (positive zeros and a one) and scaled by exactly one.
bool plain_frame(Quat r, Vec3 s) {
  // The three patterns combine to zero only if each is positive zero; one negative zero would
  // leave the sign bit set.
  return (std::bit_cast<uint32_t>(r.x) | std::bit_cast<uint32_t>(r.y) | std::bit_cast<uint32_t>(r.z)) == 0 &&
         r.w == 1 && s.x == 1 && s.y == 1 && s.z == 1;
}
}  // namespace

bool Transform::set_pose_in_plain_frame(const Transform& up, Vec3 p, Quat q) {
  // Most bodies hang under a parent at rest: there the general steps' turns and scalings change
  // no bit of plain values, and what is left of them is this.
  if (!plain_frame(up.world_rotation_, up.world_scale_)) return false;
  const Vec3 offset = p - up.world_position_;
  const Quat turn = q.normalized();
  // Both tests come before the first write, so set_pose can carry on with its general steps from
  // untouched values.
  if (!plain(offset) || !plain(turn)) return false;  // a plain turn comes only from a plain q
  local_position_ = offset;
  local_rotation_ = turn;
  mark_world_stale();
  // Not simply p: subtracting and adding the parent's position can round the last bits, and the
  // general steps end with this same sum.
  world_position_ = up.world_position_ + offset;
  // The general steps normalize once for the local and once for the world rotation, and the second
  // pass may still change a bit.
  world_rotation_ = turn.normalized();
  world_scale_ = Vec3::scale(up.world_scale_, local_scale_);
  world_stale_ = false;
  return true;
}

Vec3 Transform::transform_point(Vec3 local) const {
  refresh_world();
  return world_position_ + world_rotation_ * Vec3::scale(world_scale_, local);
}

Vec3 Transform::inverse_transform_point(Vec3 world) const {
  refresh_world();
  Vec3 s = world_scale_;
  Vec3 d = world_rotation_.inverse() * (world - world_position_);
  // An axis scaled to zero has no inverse; its local coordinate becomes 0 rather than infinity or
  // NaN.
  auto safe = [](float v, float k) { return k != 0 ? v / k : 0.0f; };
  return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

void Transform::set_parent(Transform* new_parent, bool world_position_stays) {
  GameObject* np = new_parent ? &new_parent->game_object() : nullptr;
  if (np == parent_) return;
  // The walk starts at the new parent itself, so making a transform its own parent is refused too.
  for (Transform* t = new_parent; t; t = t->parent()) {
    if (t == this) {
      log::error("set_parent: \"", owner_->name, "\" cannot become a child of its own descendant");
      return;
    }
  }
  // Activity and world pose must be read while the old parent is still linked; afterwards they
  // would answer for the new place.
  bool was_active = owner_->active_in_hierarchy();
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossy_scale();
  if (parent_) std::erase(parent_->transform().children_, owner_);
  parent_ = np;
  count_hierarchy_change();
  mark_world_stale();
  if (np) {
    np->transform().children_.push_back(owner_);
    // Only root objects can be kept across scene loads, so gaining a parent ends that. Detaching
    // later does not bring it back.
    owner_->persistent_ = false;
  }
  if (world_position_stays) {
    set_position(wp);
    set_rotation(wr);
    if (np) {
      Vec3 ps = np->transform().lossy_scale();
      auto safe = [](float v, float k) { return k != 0 ? v / k : v; };
      // A world scale of 6 under a parent scale of 2 becomes a local 3. Under a zero scale the
      // world value is kept as the local one.
      local_scale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    } else {
      local_scale_ = ws;
    }
    mark_world_stale();
  }
  owner_->world().object_activation_changed(*owner_, was_active);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent()) t = t->parent();
  return t;
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) {
    log::error("child: \"", owner_->name, "\" has ", children_.size(), " children; index ", index, " is out of range");
    return nullptr;
  }
  return &children_[static_cast<size_t>(index)]->transform();
}

// Walks one name at a time: "a/b" looks for "a" here, then "b" below it. The first child of that
// name is taken without going back, so a second "a" is not tried if the first lacks "b". An empty
// path gives this transform.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (GameObject* c : cur->children_) {
      if (c->name == part && !c->destroying()) {
        next = &c->transform();
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

int Transform::sibling_index() const {
  if (!parent_) return 0;
  const auto& s = parent_->transform().children_;
  return static_cast<int>(std::find(s.begin(), s.end(), owner_) - s.begin());
}

void Transform::set_sibling_index(int index) {
  if (!parent_) return;
  auto& s = parent_->transform().children_;
  // Taken out before the clamp, so the index counts the remaining siblings. Moving the first of
  // three to index 5 clamps to 2, which is the end.
  std::erase(s, owner_);
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, owner_);
}

// A transform counts as a child of itself.
bool Transform::is_child_of(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == &other) return true;
  return false;
}

}  // namespace bc
