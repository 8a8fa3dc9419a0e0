#pragma once
// Private to the physics room: the Bullet side of bodies, colliders and joints.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/live.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/pair_table.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace bc {

// --- Conversions ---------------------------------------------------------------------------------

inline btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat from_bt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

/// Position and rotation, no scale.
struct Pose {
  Vec3 p;
  Quat q;
  [[nodiscard]] [[gnu::always_inline]] Pose operator*(const Pose& o) const {
    return {p + q * o.p, (q * o.q).normalized()};
  }
  [[nodiscard]] Pose inverse() const {
    Quat qi = q.inverse();
    return {qi * -p, qi};
  }
  [[nodiscard]] btTransform bt() const { return btTransform(to_bt(q), to_bt(p)); }
  static Pose from(const btTransform& t) { return {from_bt(t.getOrigin()), from_bt(t.getRotation())}; }
};

inline bool same_bits(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool same_bits(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// --- Per collision object ----------------------------------------------------------------------

enum class ObjKind : uint8_t { Body, Static, Trigger };

/// User data of every collision object we add: who it belongs to, and which collider each
/// compound child comes from.
struct ObjRec {
  ObjKind kind = ObjKind::Static;
  Rigidbody* body = nullptr;  // the owning body (Body, or a trigger carried by a body)
  bool dynamic = false;       // a body that is not kinematic
  struct Child {
    Collider* collider;
    LiveId id;  // the collider's, kept here so contacts need not visit it
  };
  std::vector<Child> children;  // compound child index -> collider
  void add_child(Collider* c) { children.push_back({c, c->live_id()}); }
  [[nodiscard]] const Child* child_at(int index) const {
    if (children.empty()) return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= children.size()) return &children.front();
    return &children[static_cast<size_t>(index)];
  }
  [[nodiscard]] Collider* collider_at(int index) const {
    const Child* c = child_at(index);
    return c ? c->collider : nullptr;
  }
};

inline ObjRec* rec_of(const btCollisionObject* o) { return o ? static_cast<ObjRec*>(o->getUserPointer()) : nullptr; }

/// One convex piece of a collider, placed in the collider object's frame (scale applied).
struct Piece {
  std::unique_ptr<btCollisionShape> shape;
  Pose local;
  float volume = 0;
  mutable float width = -1;  // plane_width, worked out once
};

/// What a collider was built from; a difference means rebuild.
struct ColliderSignature {
  ShapeDesc desc;
  Vec3 center;
  Vec3 scale;
  bool trigger = false;
  Pose rel;  // pose relative to the owning body's object (identity when static)
  bool operator==(const ColliderSignature& o) const {
    return desc == o.desc && same_bits(center, o.center) && same_bits(scale, o.scale) && trigger == o.trigger &&
           same_bits(rel.p, o.rel.p) && same_bits(rel.q, o.rel.q);
  }
};

struct ColliderState {
  bool live = false;           // enabled with its object active
  Rigidbody* owner = nullptr;  // the body it is part of
  std::vector<Piece> pieces;
  ColliderSignature sig;
  bool built = false;
  // A static or trigger collider is its own collision object.
  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<btCompoundShape> compound;
  ObjRec rec;
  bool in_world = false;
  int layer = 0;
  Pose last_pose;                      // the object's pose the collision object was placed from
  uint64_t last_pose_version = ~0ull;  // the transform's world version when last_pose was checked
  // World versions of the collider's and its body's transforms when the signature last matched.
  uint64_t sig_version = ~0ull, sig_owner_version = ~0ull;
  const Rigidbody* sig_owner = nullptr;
};

struct BodyState;

/// What the planar guard made of the last Bullet pose it saw. Bullet often hands back a body
/// exactly where the last step started (resting, kinematic, wedged): from the same bits and the
/// same frame it would work out the same pose again.
struct GuardMemo {
  bool valid = false;
  bool planar = false;
  btTransform in;   // the body's Bullet transform before the guard
  btTransform out;  // and after it
  Pose pose;        // the object's pose it gave
  Vec3 com;
  Quat plane_ref;
  float plane_z = 0;

  [[nodiscard]] bool holds(const BodyState& s, const btTransform& now, bool planar_now) const;
  void remember_input(const BodyState& s, const btTransform& now, bool planar_now);
};

struct BodyState {
  // A kinematic body at rest: Bullet hands it back bit for bit every step, and the guard, the
  // velocity projection and the pose write each leave everything as it was. Steps seen so in a
  // row, counted within one structure epoch; from kStillAfter on, the step's pose work and the
  // frame's pose writes pass over it. Any change of ours to the body starts the count again.
  int rest_steps = 0;
  uint64_t rest_epoch = ~0ull;
  // Whether some collider of the body is a collision object of its own (a trigger it carries),
  // as found within the structure epoch carried_epoch: such objects come only with a flush.
  bool carries_objects = true;
  uint64_t carried_epoch = ~0ull;
  bool live = false;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  ObjRec rec;
  bool in_world = false;
  bool rebuild = true;
  uint32_t generation = 0;
  std::vector<Collider*> colliders;  // attached, solid and trigger
  Vec3 com;                          // centre of mass in the object's rotated frame
  Vec3 unit_inertia{1, 1, 1};        // inertia for a mass of 1
  float min_extent = 0;              // smallest half extent of the solid pieces
  float half_width = 0;              // half the narrowest width of a solid piece across the plane

  // Settings as applied to Bullet.
  float mass = -1, drag = -1, angular_drag = -1;
  bool kinematic = false, gravity = true;
  Freeze freeze{0xFFFFFFFF};
  CentreOfMass com_override;
  int layer = -1;
  Vec3 gravity_vec;

  // Poses of the object origin.
  Pose prev, cur;
  Pose written;
  bool has_written = false;
  // The pose last handed to the transform, and the transform's world version right after: while
  // both hold, writing it again would leave the transform exactly as it is.
  Pose write_input;
  uint64_t written_version = ~0ull;
  Quat plane_ref;  // rotation without its turn about z, for the planar guard
  float plane_z = 0;
  bool pending_move = false;
  Pose move_target;
  Vec3 pre_velocity;
  int depth = 0;
  uint64_t depth_version = ~0ull;  // the transform's world version depth was worked out at
  GuardMemo guard;
};

namespace detail {
template <class T>
bool same_bytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace detail

// Compared byte for byte: equal values with different bits (a zero's sign) could give other bits.
inline bool GuardMemo::holds(const BodyState& s, const btTransform& now, bool planar_now) const {
  using detail::same_bytes;
  return valid && planar == planar_now && same_bytes(in, now) && same_bytes(com, s.com) &&
         same_bytes(plane_ref, s.plane_ref) && same_bytes(plane_z, s.plane_z);
}

inline void GuardMemo::remember_input(const BodyState& s, const btTransform& now, bool planar_now) {
  valid = true;
  planar = planar_now;
  in = now;
  com = s.com;
  plane_ref = s.plane_ref;
  plane_z = s.plane_z;
}

struct JointState {
  std::unique_ptr<btTypedConstraint> constraint;
  btJointFeedback feedback;
  Rigidbody* a = nullptr;
  Rigidbody* b = nullptr;  // null: the world
  bool hinge = false;
  // The body on the joint's object, looked up again when the structure changes.
  Rigidbody* own_body = nullptr;
  uint64_t own_body_version = ~0ull;
  uint32_t gen_a = 0, gen_b = 0;
  bool live = false;
  bool broken = false;
  bool collide = false;
  // Frames in each object's space (b: world when connected to the world).
  bool has_frames = false;
  bool frames_for_body = false;  // frame_b is in a body's space (else the world's)
  LiveId frames_for_id;
  Pose frame_a, frame_b;
  // Hinge limits as applied.
  bool limits_on = false;
  JointLimits limits;
  // The spring drive's relaxation rate, worked out again only when its inputs change.
  bool rate_known = false;
  float rate_k = 0, rate_c = 0, rate_dt = 0, rate = 0;
  // The last step's load on the anchor; worked out when read for a joint that cannot break.
  Vec3 force, torque;
  bool load_pending = false;
};

// --- Events ------------------------------------------------------------------------------------

struct PairKey {
  LiveId a, b;
  bool operator<(const PairKey& o) const {
    if (a.slot != o.a.slot) return a.slot < o.a.slot;
    if (a.generation != o.a.generation) return a.generation < o.a.generation;
    if (b.slot != o.b.slot) return b.slot < o.b.slot;
    return b.generation < o.b.generation;
  }
  bool operator==(const PairKey&) const = default;
};

struct PairKeyHash {
  size_t operator()(const PairKey& k) const noexcept {
    auto id = [](LiveId i) { return (static_cast<uint64_t>(i.slot) << 32) | i.generation; };
    uint64_t h = id(k.a) * 0x9E3779B97F4A7C15ull ^ id(k.b);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

/// What every step marks on every pair it touches, kept with the pair's key.
struct PairMarks {
  static constexpr uint64_t kNeverSeen = ~0ull;
  uint64_t step = 0;  // the last step it was touching
  // The structure version at which both colliders were last seen live; only a collider leaving
  // bumps it, so a pair seen live then is live still. kNeverSeen while it is new this step.
  uint64_t alive_at = kNeverSeen;
};

struct PairState {
  Ref<Collider> a, b;
  bool trigger = false;
  bool entered = false;
  std::vector<ContactPoint> points;  // seen from a, gathered only in the step it is new
  // a and b as the manifolds name them: a key's colliders never change (alive: their bodies
  // are in the world).
  Collider* a_now = nullptr;
  Collider* b_now = nullptr;
};

struct PendingEvent {
  enum class Kind { JointBreak, TriggerEnter, TriggerExit, CollisionEnter, CollisionExit } kind;
  Ref<Joint> joint;
  float force = 0;
  Ref<Collider> a, b;
  Vec3 va, vb;                       // velocities of a's and b's bodies before the step
  std::vector<ContactPoint> points;  // seen from a
};

// --- The world ---------------------------------------------------------------------------------

struct PhysicsWorldImpl {
  PhysicsWorldImpl();
  ~PhysicsWorldImpl();

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btOverlapFilterCallback> filter;
  std::unique_ptr<btDiscreteDynamicsWorld> dw;
  std::array<uint32_t, 32> layer_masks{};

  std::vector<Rigidbody*> bodies;
  std::vector<Collider*> colliders;
  std::vector<Joint*> joints;
  bool structure_dirty = false;
  uint64_t structure_version = 0;  // bumped whenever a component joins or leaves
  // Bumped whenever something a joint's constraint depends on changes: a body rebuilt, added to
  // or taken out of the world, a joint leaving, breaking or losing its constraint.
  uint64_t joint_inputs = 0;
  // Drawn from one counter for every world whenever an object comes into or leaves this one:
  // the collision object array and the objects' filter groups stay as they were while it does.
  uint64_t objects_stamp = next_objects_stamp();
  static uint64_t next_objects_stamp();
  // What the joints were last reconciled against; while all of it holds, reconciling is a no-op.
  struct JointsSeen {
    uint64_t structure = ~0ull, inputs = ~0ull, bodies_freed = ~0ull;
    uint64_t settings = ~0ull;  // joint settings assigned, as note_joint_setting_changed counts
    bool operator==(const JointsSeen&) const = default;
  };
  JointsSeen joints_seen;
  // What sync_poses last saw: the transforms' change count and the structure.
  uint64_t synced_pose_changes = ~0ull;
  uint64_t synced_structure = ~0ull;
  // Static and trigger colliders that are their own collision object and ride on no body: the
  // ones sync_poses places from their transforms, side by side so the walk reads only each
  // transform. Listed again whenever a collider's object or owner may have changed.
  struct LooseObject {
    const Transform* transform;
    Collider* collider;
    uint64_t version;  // the collider's last_pose_version, as sync_poses keeps it
  };
  std::vector<LooseObject> loose_objects;
  bool loose_dirty = true;
  void list_loose_objects();
  // Bodies with a collision object of their own among their colliders (a trigger they carry),
  // in the body list's order: such objects come only with a flush (rest_epoch) and leave a body
  // only with a structure change; the list is made again after either, or after a sort.
  std::vector<Rigidbody*> carriers;
  uint64_t carriers_epoch = ~0ull, carriers_structure = ~0ull;
  void list_carriers();
  // What depths_in_order last found, and the body list and hierarchy it found it for: depths
  // change only when some transform gets another parent, the order only when the list changes.
  uint64_t depths_structure = ~0ull, depths_hierarchy = ~0ull;
  bool depths_ordered = false;
  // Bumped whenever colliders and bodies are brought up to date: what made a body eligible to
  // rest (no collision object of its own to place, no body above it) may have changed.
  uint64_t rest_epoch = 0;
  /// Two rest steps in a row: by the second, the velocity Bullet works out for the kinematic body
  /// comes from two equal transforms and stays what it is while nothing moves it.
  static constexpr int kStillAfter = 2;
  // The narrowest static solid across the plane: a body can tunnel through it only when a step
  // moves it further than its own half width and half of this.
  float thinnest_static = 0;
  bool thinnest_dirty = true;

  // Ignored collider pairs, and how many of them map to each collision-object pair.
  std::set<std::pair<Collider*, Collider*>> ignored;
  using ObjectPair = std::pair<btCollisionObject*, btCollisionObject*>;
  std::set<ObjectPair> applied_ignores;
  std::vector<ObjectPair> wanted_ignores;  // kept between flushes so a flush allocates nothing for it
  // What the last re-application wanted, in the order the ignored pairs gave it, and how many
  // pairs were applied after it.
  struct IgnoresSeen {
    std::vector<ObjectPair> wanted;
    size_t applied = ~size_t{0};
  };
  IgnoresSeen ignores_seen;
  bool ignores_dirty = false;
  // Shapes replaced during a flush stay alive until it ends.
  std::vector<Piece> graveyard;

  PairTable<PairKey, PairMarks, PairState, PairKeyHash> pairs;
  std::vector<PendingEvent> events;
  // Kept between steps so a step allocates nothing for them.
  std::vector<size_t> entering_pairs;  // positions in pairs
  // A step's exits, put in key order before they go out.
  struct Exit {
    PairKey key;
    PendingEvent event;
  };
  std::vector<Exit> exits;
  std::vector<PendingEvent> trigger_events, collision_events;
  // Per manifold index, where its pair sat last step: the manifold list keeps its order from
  // step to step, so this is nearly always right.
  std::vector<size_t> manifold_pairs;
  uint64_t step_index = 0;
  bool moves_pending = false;  // some kinematic body has a move for the next step
  double last_step_ms = 0;
  float dt = 0.02f;
  bool stepping = false;

  /// The component lists point all over the heap: a loop at i asks for the component a few
  /// places on and for the state of a nearer one, so neither keeps it waiting when reached.
  template <class T>
  static void prefetch_ahead(const std::vector<T*>& list, size_t i) {
    if (i + 8 < list.size()) __builtin_prefetch(list[i + 8]);
    if (i + 4 < list.size()) {
      const auto* state = list[i + 4]->state_.get();
      const char* bytes = reinterpret_cast<const char*>(state);
      for (size_t at = 0; at < sizeof(*state); at += 64) __builtin_prefetch(bytes + at);
    }
  }

  // Registration (from the components' lifecycle).
  void add_body(Rigidbody& b);
  void remove_body(Rigidbody& b, bool destroy);
  void add_collider(Collider& c);
  void remove_collider(Collider& c, bool destroy);
  void add_joint(Joint& j);
  void remove_joint(Joint& j, bool destroy);

  // Bringing Bullet up to date.
  /// Brings structure up to date; with_joints also (re)builds joints.
  void flush(bool with_joints = true);
  void prepare_step();
  btRigidBody* ensure(const Rigidbody& b);
  void reconcile_collider(Collider& c);
  /// Whether the collider still matches what it was built from (else it needs a rebuild).
  [[nodiscard]] static bool signature_holds(const Collider& c, ColliderState& s);
  void rebuild_body(Rigidbody& b);
  void apply_settings(Rigidbody& b, bool force);
  /// Continuous collision for the body when one step at the motion threshold could carry it
  /// through the thinnest static solid; off for bodies too thick for that.
  void apply_ccd(BodyState& s) const;
  void update_thinnest_static();
  void reconcile_joints();
  /// True when no joint's inputs changed since the last reconcile.
  [[nodiscard]] bool joints_settled();
  [[nodiscard]] JointsSeen joints_now() const;
  void build_joint(Joint& j);
  void drop_constraint(Joint& j);
  void sync_poses();
  void teleport(Rigidbody& b, const Pose& object_pose);
  void place_own_object(Collider& c, const Pose& object_pose);
  void place_body_triggers(Rigidbody& b);
  void reapply_ignores();
  void clear_pair_manifolds(btCollisionObject* a, btCollisionObject* b);
  /// Gives back a broadphase pair the filter dropped while the two were ignored or jointed.
  void restore_pair(btCollisionObject* a, btCollisionObject* b);
  void add_object(btCollisionObject* o, int layer, bool body);
  void remove_object(btCollisionObject* o, bool body);
  void forget_object(btCollisionObject* o);

  // Stepping.
  static void record_pre_step_velocities(btDynamicsWorld* w, btScalar);
  void pre_step_joints();
  void post_step();
  /// A body carrying only triggers gets no continuous collision from Bullet: when a step carried
  /// it far enough to skip a wall, it is moved back to just inside the first static solid on
  /// its path, so its trigger meets it.
  void sweep_fast_triggers(Rigidbody& b);
  /// Works out each body's depth in the hierarchy; true when the list has parents first.
  bool depths_in_order();
  static bool shallower(const Rigidbody* x, const Rigidbody* y);
  void write_poses(bool interpolated, double alpha);
  /// True when it wrote the transform.
  bool write_pose(Rigidbody& b, bool interpolated, float alpha);
  /// The body's pose after the step, kept on its plane; true when the step left a kinematic
  /// body exactly as it was and the guard changed nothing.
  bool settle_pose(Rigidbody& b);
  /// Whether the step and the frame's pose writes may pass over the body: each would change nothing.
  [[nodiscard]] bool is_still(const BodyState& s) const {
    return s.rest_steps >= kStillAfter && s.rest_epoch == rest_epoch && s.in_world;
  }
  /// Counts a step the body was left at rest (or starts the count again).
  void count_rest(Rigidbody& b, bool rest);
  /// A body may rest only with nothing of its own to place each step, no body above it whose
  /// writes would move it, and a pose that interpolates to itself bit for bit.
  [[nodiscard]] static bool may_rest(const Rigidbody& b);
  static void unsettle(BodyState& s) { s.rest_steps = 0; }
  void check_joint_breaks();
  /// Fills a joint's force and torque from the step's feedback (torque taken about the anchor).
  static void settle_load(JointState& s);
  void collect_contacts();
  /// Marks every pair touching in this step's manifolds, makes the new ones (listed in
  /// entering_pairs, in manifold order) and gathers their points.
  void mark_touching_pairs();
  /// Every point of the manifolds that counts as touching (within the contact offset, a trigger
  /// overlapping, neither side ignored): f(manifold index, point, child 0, child 1, trigger).
  template <class F>
  void for_each_touching_point(F&& f);
  void deliver_events();
  /// Collider::attached_rigidbody() right after a flush, which another flush would not change.
  static Rigidbody* owner_as_flushed(const Collider& c) { return c.pw_ && c.state_ ? c.state_->owner : nullptr; }

  [[nodiscard]] btCollisionObject* object_of(const Collider& c) const;
  [[nodiscard]] Rigidbody* live_body_for(const Collider& c) const;
  [[nodiscard]] Pose object_pose(const Rigidbody& b) const;
};

template <class F>
void PhysicsWorldImpl::for_each_touching_point(F&& f) {
  // Shapes closer than this count as touching (the reference engine's default contact offset).
  constexpr float kContactOffset = 0.01f;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const ObjRec* r0 = rec_of(o0);
    const ObjRec* r1 = rec_of(o1);
    if (!r0 || !r1) continue;
    // Ignored or jointed since the points were made. (Sleeping pairs keep their points.)
    if (!o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) continue;
    const bool trigger = r0->kind == ObjKind::Trigger || r1->kind == ObjKind::Trigger;
    const float limit = trigger ? 0.0f : kContactOffset;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() > limit) continue;
      const ObjRec::Child* k0 = r0->child_at(p.m_index0);
      const ObjRec::Child* k1 = r1->child_at(p.m_index1);
      if (!k0 || !k1) continue;
      if (!k0->collider || !k1->collider || k0->collider == k1->collider) continue;
      f(static_cast<size_t>(i), p, *k0, *k1, trigger);
    }
  }
}

/// Halfway between the two shapes' points.
inline Vec3 contact_position(const btManifoldPoint& p) {
  return (from_bt(p.getPositionWorldOnA()) + from_bt(p.getPositionWorldOnB())) * 0.5f;
}

/// The narrowest width of a piece across the x-y plane (where bodies move).
[[nodiscard]] float plane_width(const Piece& p);

/// Builds a collider's convex pieces in its object's frame for the given world scale.
std::vector<Piece> build_pieces(const Collider& c, Vec3 scale);

[[nodiscard]] Pose transform_pose(const Transform& t);

}  // namespace bc
