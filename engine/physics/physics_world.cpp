// The Bullet world, and keeping it in step with the components: registration, building bodies,
// static and trigger objects and joints, settings and teleports.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_internal.h"

namespace bc {
namespace {

constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
// Bullet treats a mass of 0 as immovable, so apply_settings raises a zero or negative mass to this
// floor and the body stays dynamic.
constexpr float kMinMass = 1e-7f;

/// Pairs that can matter: layers agree, not two parts of one body, a moving body for a contact,
/// some body for a trigger.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // The layers must agree in both directions: the group bit of either object has to be set in
    // the other's mask, so a mask that refuses from one side alone is enough to drop the pair.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    // Ignored pairs (and jointed bodies that must not touch) are dropped here too: continuous
    // collision asks only this filter, and a sweep that hits an ignored partner it overlaps
    // stops the body dead in mid-air, step after step.
    if (o0 && o1 && (!o0->checkCollideWithOverride(o1) || !o1->checkCollideWithOverride(o0))) return false;
    const ObjRec* r0 = rec_of(o0);
    const ObjRec* r1 = rec_of(o1);
    if (!r0 || !r1) return true;
    // A body and the triggers it carries are separate Bullet objects whose records name the same
    // body. Without this test a body would keep overlapping its own triggers.
    if (r0->body && r0->body == r1->body) return false;
    // A trigger that moves with a body carries that body in its record, so a body on either side
    // will do. Two loose triggers, or a loose trigger and a static solid, do not pair.
    if (r0->kind == ObjKind::Trigger || r1->kind == ObjKind::Trigger) return r0->body || r1->body;
    // Kinematic and static solids both have dynamic unset, so a kinematic body passes through
    // walls and other kinematic bodies without contacts.
    return r0->dynamic || r1->dynamic;
  }
};

/// Contacts use the average friction and bounciness of the two colliders.
bool combine_materials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                       const btCollisionObjectWrapper* w1, int, int i1) {
  // Bullet calls this for objects flagged CF_CUSTOM_MATERIAL_CALLBACK, which reconcile_collider
  // and apply_settings set. The child index picks the collider within a compound, so two colliders
  // of one body can have different materials. Friction 0.2 against 0.6 gives 0.4. If either
  // collider is not found, the values Bullet worked out itself stay.
  const ObjRec* r0 = rec_of(w0->getCollisionObject());
  const ObjRec* r1 = rec_of(w1->getCollisionObject());
  Collider* c0 = r0 ? r0->collider_at(i0) : nullptr;
  Collider* c1 = r1 ? r1->collider_at(i1) : nullptr;
  if (c0 && c1) {
    cp.m_combinedFriction = (c0->material.friction + c1->material.friction) * 0.5f;
    cp.m_combinedRestitution = (c0->material.bounciness + c1->material.bounciness) * 0.5f;
  }
  return false;
}

/// Bullet's damping is a fraction lost per second, applied as (1 − d)^dt; ours loses drag·dt per step.
float bullet_damping(float drag, float dt) {
  // Solves (1 − d)^dt = 1 − drag·dt for d. With drag 2 and dt 0.02 a step keeps 0.96, and 0.96^50
  // is about 0.13, so d is about 0.87. When drag·dt reaches 1, keep is 0 and d is 1: the body
  // loses its whole speed in one step. dt must be above zero, as it is a divisor.
  if (drag <= 0) return 0;
  float keep = std::max(0.0f, 1.0f - drag * dt);
  return 1.0f - std::pow(keep, 1.0f / dt);
}

/// Splits q into a turn about world z and the rest: q = twist · rest.
Quat z_twist(Quat q) {
  Quat t{0, 0, q.z, q.w};
  float l = std::sqrt(t.z * t.z + t.w * t.w);
  // After a half turn about an axis lying in the xy plane, z and w are both 0 and the twist is
  // undefined; the identity then leaves the whole rotation in the rest.
  return l > 1e-8f ? Quat{0, 0, t.z / l, t.w / l} : Quat{};
}

// Shortest rotation that takes z onto the axis. The cross product with 1 + cos as w, normalised,
// is the half-angle quaternion without trigonometry. For the x axis, d is 0 and c is (0, 1, 0),
// giving (0, 0.707, 0, 0.707): a quarter turn about y.
Quat rotation_from_z(Vec3 axis) {
  Vec3 a = axis.normalized();
  // A normalised vector has squared length 1, so a smaller one means the axis had no usable
  // direction; z is kept as it is.
  if (a.sqr_length() < 0.5f) return {};
  Vec3 z{0, 0, 1};
  float d = Vec3::dot(z, a);
  if (d > 0.99999f) return {};
  // Opposite to z the cross product and 1 + d both vanish, leaving nothing to normalise, so a half
  // turn about x is returned outright.
  if (d < -0.99999f) return {1, 0, 0, 0};
  Vec3 c = Vec3::cross(z, a);
  return Quat{c.x, c.y, c.z, 1 + d}.normalized();
}

// Counts the ancestors: 0 for a root object, 1 for its children. Pose writing sorts by this so
// that parents come first.
int depth_of(const GameObject& o) {
  int d = 0;
  for (const Transform* t = o.transform().parent(); t; t = t->parent()) ++d;
  return d;
}

// Shared by the whole process, so the missing PhysicsWorld is reported once rather than for each
// component.
bool warned_no_world = false;

// Freed bodies empty the Refs that name them, which turns a joint to such a body into a joint to
// the world; counted across worlds, as a body freed without ever joining one does it too.
std::atomic<uint64_t> g_bodies_freed{0};
// Compared as a stamp by joints_settled: a new value means that some joint setting was assigned,
// not that it differs. Nothing else is published through it, so relaxed ordering is enough.
std::atomic<uint64_t> g_joint_setting_changes{0};

/// Whether two Refs name the same target as stored, without looking up whether it is alive.
bool same_ref(const Ref<Rigidbody>& a, const Ref<Rigidbody>& b) {
  // Comparing raw bytes is valid only if equal Refs have equal bytes. Padding in Ref would break
  // that, and this assertion then stops the build.
  static_assert(std::has_unique_object_representations_v<Ref<Rigidbody>>);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

void note_joint_setting_changed() { g_joint_setting_changes.fetch_add(1, std::memory_order_relaxed); }

// Runs as Bullet's pre-tick callback, before contacts are solved. collect_contacts needs these
// velocities for the relative velocity of a collision, because after the step the bodies have
// already bounced or stopped.
void PhysicsWorldImpl::record_pre_step_velocities(btDynamicsWorld* w, btScalar) {
  auto* impl = static_cast<PhysicsWorldImpl*>(w->getWorldUserInfo());
  for (Rigidbody* b : impl->bodies) {
    BodyState* s = b->state_.get();
    if (s && s->in_world) s->pre_velocity = from_bt(s->rb->getLinearVelocity());
  }
}

// --- Set-up ----------------------------------------------------------------------------------------

PhysicsWorldImpl::PhysicsWorldImpl() {
  filter = std::make_unique<PairFilter>();
  dw = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
  dw->setGravity(btVector3(0, -9.81f, 0));
  dw->getSolverInfo().m_numIterations = 20;
  // Contacts closing more slowly than this do not bounce, which lets bouncy bodies come to rest.
  dw->getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
  // Bullet keeps the bare pointer, so the filter must live as long as the world does; the impl
  // owns both.
  dw->getPairCache()->setOverlapFilterCallback(filter.get());
  // Bullet then refreshes bounds for active objects alone. Code that moves a sleeping, static or
  // carried object must call updateSingleAabb itself, as teleport and place_own_object do.
  dw->setForceUpdateAllAabbs(false);
  // The last argument asks for the call before the tick rather than after it, and this becomes the
  // world's user info that the callback reads back.
  dw->setInternalTickCallback(&PhysicsWorldImpl::record_pre_step_velocities, this, true);
  layer_masks.fill(0xFFFFFFFFu);
  // This hook is a Bullet global, shared by every Bullet world in the process, so the callback
  // works from the object records alone and uses no world state.
  gContactAddedCallback = &combine_materials;
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
  // Normally every component has left already (objects are freed before systems).
  for (Joint* j : std::vector<Joint*>(joints)) {
    // The loop walks a copy because removal with destroy set erases the entry from the member
    // list. Joints go first, as their constraints refer to the bodies, and colliders go before the
    // bodies that own them.
    remove_joint(*j, true);
    // With the back pointer cleared, a component that outlives this world does not call into it
    // from its own destructor.
    j->pw_ = nullptr;
  }
  for (Collider* c : std::vector<Collider*>(colliders)) {
    remove_collider(*c, true);
    c->pw_ = nullptr;
  }
  for (Rigidbody* b : std::vector<Rigidbody*>(bodies)) {
    remove_body(*b, true);
    b->pw_ = nullptr;
  }
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::current() {
  World* w = World::current_or_null();
  return w ? w->system<PhysicsWorld>() : nullptr;
}

Vec3 PhysicsWorld::gravity() const { return from_bt(impl_->dw->getGravity()); }

void PhysicsWorld::set_gravity(Vec3 g) {
  impl_->dw->setGravity(to_bt(g));
  for (Rigidbody* b : impl_->bodies) {
    BodyState* s = b->state_.get();
    // Bullet's own setGravity passes over sleeping bodies, so the new value is set here and the
    // body is woken. Otherwise a body asleep on a floor would keep the old gravity and stay
    // asleep.
    if (s && s->rb && s->gravity && !s->kinematic) {
      s->rb->setGravity(to_bt(g));
      s->rb->activate();
    }
  }
}

double PhysicsWorld::last_step_ms() const { return impl_->last_step_ms; }

// Counts Bullet's collision objects of all kinds, so a loose static collider, or a trigger carried
// by a body, adds one of its own.
size_t PhysicsWorld::body_count() const { return static_cast<size_t>(impl_->dw->getNumCollisionObjects()); }
size_t PhysicsWorld::joint_count() const { return static_cast<size_t>(impl_->dw->getNumConstraints()); }

// --- Registration ----------------------------------------------------------------------------------

namespace {
template <class T>
PhysicsWorld* find_physics(T& c) {
  PhysicsWorld* pw = c.world().template system<PhysicsWorld>();
  if (!pw && !warned_no_world) {
    warned_no_world = true;
    log::error("physics: \"", c.game_object().name, "\" has physics components but its World has no PhysicsWorld; ",
               "they do nothing");
  }
  return pw;
}
}  // namespace

void Rigidbody::on_enable() {
  // The lookup is repeated at each enable until it succeeds, so a component enabled before its
  // World had a PhysicsWorld can still join later.
  if (!pw_) pw_ = find_physics(*this);
  if (pw_) pw_->impl().add_body(*this);
}
void Rigidbody::on_disable() {
  // Without destroy the state and the registration stay, so enabling the body again reuses its
  // Bullet object.
  if (pw_) pw_->impl().remove_body(*this, false);
}
void Rigidbody::on_destroy() {
  if (pw_) pw_->impl().remove_body(*this, true);
}
Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() {
  // on_destroy has already reset state_ in the usual case; this covers a body that is freed
  // without it.
  if (pw_ && state_) pw_->impl().remove_body(*this, true);
  g_bodies_freed.fetch_add(1, std::memory_order_relaxed);
}

void Collider::on_enable() {
  if (!pw_) pw_ = find_physics(*this);
  if (pw_) pw_->impl().add_collider(*this);
}
void Collider::on_disable() {
  if (pw_) pw_->impl().remove_collider(*this, false);
}
void Collider::on_destroy() {
  if (pw_) pw_->impl().remove_collider(*this, true);
}
Collider::Collider() = default;
Collider::~Collider() {
  if (pw_ && state_) pw_->impl().remove_collider(*this, true);
}

void Joint::on_enable() {
  if (!pw_) pw_ = find_physics(*this);
  if (pw_) pw_->impl().add_joint(*this);
}
void Joint::on_disable() {
  if (pw_) pw_->impl().remove_joint(*this, false);
}
void Joint::on_destroy() {
  if (pw_) pw_->impl().remove_joint(*this, true);
}
Joint::Joint() = default;
Joint::~Joint() {
  if (pw_ && state_) pw_->impl().remove_joint(*this, true);
}

void PhysicsWorldImpl::add_body(Rigidbody& b) {
  // State is made and registered once; enabling again finds it and only marks it. No Bullet object
  // is touched here: the flags leave that to the next flush, so a group of components enabled
  // together is built once.
  if (!b.state_) {
    b.state_ = std::make_unique<BodyState>();
    b.state_->rec.kind = ObjKind::Body;
    b.state_->rec.body = &b;
    bodies.push_back(&b);
  }
  b.state_->live = true;
  b.state_->rebuild = true;
  structure_dirty = true;
  // Stamps taken from this version go stale: the depth order, the synced poses, the carrier list
  // and the joints' cached bodies are looked at again.
  ++structure_version;
}

void PhysicsWorldImpl::remove_body(Rigidbody& b, bool destroy) {
  BodyState* s = b.state_.get();
  if (!s) return;
  // Constraints hold references to both of their bodies, so they are dropped before the body
  // leaves the world.
  s->live = false;
  for (Joint* j : joints)
    if (j->state_ && (j->state_->a == &b || j->state_->b == &b)) drop_constraint(*j);
  if (s->in_world) remove_object(s->rb.get(), true);
  // Its colliders become static (or leave) at the next flush.
  for (Collider* c : s->colliders) {
    // Clearing built makes the next flush cut new pieces and a new relative pose, since the old
    // ones were measured against this body.
    c->state_->owner = nullptr;
    c->state_->built = false;
  }
  loose_dirty = true;
  s->colliders.clear();
  structure_dirty = true;
  ++structure_version;
  if (destroy) {
    // Ignored pairs are held as raw object pointers, here and in Bullet's own lists, so they are
    // undone before the object is freed.
    if (s->rb) forget_object(s->rb.get());
    b.state_.reset();
    std::erase(bodies, &b);
  }
}

void PhysicsWorldImpl::add_collider(Collider& c) {
  if (!c.state_) {
    c.state_ = std::make_unique<ColliderState>();
    colliders.push_back(&c);
    loose_dirty = true;
  }
  c.state_->live = true;
  structure_dirty = true;
  ++structure_version;
}

void PhysicsWorldImpl::remove_collider(Collider& c, bool destroy) {
  ColliderState* s = c.state_.get();
  if (!s) return;
  s->live = false;
  loose_dirty = true;
  // The collider's own object leaves at once instead of waiting for a flush, and its ignored pairs
  // go before the memory does.
  if (s->object) {
    if (s->in_world) remove_object(s->object.get(), false);
    forget_object(s->object.get());
    s->object.reset();
    s->compound.reset();
  }
  if (Rigidbody* owner = s->owner) {
    // Taken off the body's list first, so the rebuild below does not pick its shapes up again.
    std::erase(owner->state_->colliders, &c);
    s->owner = nullptr;
    // The body's compound refers to this collider's shapes: rebuild it now.
    rebuild_body(*owner);
  }
  // Ignored pairs do not survive deactivation.
  std::erase_if(ignored, [&](const auto& p) { return p.first == &c || p.second == &c; });
  ignores_dirty = true;
  structure_dirty = true;
  ++structure_version;
  if (destroy) {
    c.state_.reset();
    std::erase(colliders, &c);
  }
}

void PhysicsWorldImpl::add_joint(Joint& j) {
  if (!j.state_) {
    j.state_ = std::make_unique<JointState>();
    // The type test is made once; build_joint picks the constraint type by this flag, and
    // pre_step_joints relies on it for its static casts.
    j.state_->hinge = dynamic_cast<HingeJoint*>(&j) != nullptr;
    joints.push_back(&j);
  }
  j.state_->live = true;
  structure_dirty = true;
  ++structure_version;
}

void PhysicsWorldImpl::remove_joint(Joint& j, bool destroy) {
  if (!j.state_) return;
  // Unless the joint is destroyed its state keeps the frames, so disabling and enabling it with
  // the same partner restores the original attachment, not one taken where the bodies stand now.
  j.state_->live = false;
  ++joint_inputs;
  drop_constraint(j);
  if (destroy) {
    j.state_.reset();
    std::erase(joints, &j);
  }
}

// --- Collision objects -------------------------------------------------------------------------------

uint64_t PhysicsWorldImpl::next_objects_stamp() {
  // The counter is shared across worlds, so a stamp from one world cannot equal a stamp from
  // another. The first value handed out is 1.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

void PhysicsWorldImpl::add_object(btCollisionObject* o, int layer, bool body) {
  objects_stamp = next_objects_stamp();
  // A layer becomes one bit of the group: layer 3 gives 8. The clamp keeps the shift and the mask
  // lookup in range, so layer 40 counts as 31. The shift is unsigned because bit 31 does not fit a
  // signed int.
  int l = std::clamp(layer, 0, 31);
  int group = static_cast<int>(1u << l);
  int mask = static_cast<int>(layer_masks[static_cast<size_t>(l)]);
  if (body) {
    dw->addRigidBody(static_cast<btRigidBody*>(o), group, mask);
    ++joint_inputs;
  } else
    dw->addCollisionObject(o, group, mask);
}

void PhysicsWorldImpl::remove_object(btCollisionObject* o, bool body) {
  objects_stamp = next_objects_stamp();
  if (body) {
    dw->removeRigidBody(static_cast<btRigidBody*>(o));
    // For rigid bodies in_world is cleared here, through the record in the user pointer; for a
    // collider's own object the caller keeps the flag.
    if (BodyState* s = rec_of(o)->body->state_.get()) s->in_world = false;
    ++joint_inputs;
  } else {
    dw->removeCollisionObject(o);
  }
}

// Undoes the ignored pairs that name this object, in both directions, so no list is left pointing
// at it. The collider pairs in ignored stay, and the dirty flag has reapply_ignores match them to
// whatever object comes next.
void PhysicsWorldImpl::forget_object(btCollisionObject* o) {
  for (auto it = applied_ignores.begin(); it != applied_ignores.end();) {
    if (it->first == o || it->second == o) {
      it->first->setIgnoreCollisionCheck(it->second, false);
      it->second->setIgnoreCollisionCheck(it->first, false);
      it = applied_ignores.erase(it);
      ignores_dirty = true;
    } else {
      ++it;
    }
  }
}

btCollisionObject* PhysicsWorldImpl::object_of(const Collider& c) const {
  const ColliderState* s = c.state_.get();
  if (!s || !s->live) return nullptr;
  // A trigger on a body has both an object of its own and an owner, and its own wins. A solid
  // collider on a body answers with the whole body's object.
  if (s->object) return s->object.get();
  if (s->owner && s->owner->state_ && s->owner->state_->rb) return s->owner->state_->rb.get();
  return nullptr;
}

// Walks up from the collider's own object and takes the nearest live body of this world. Disabled
// bodies are passed over, so a collider under a disabled body falls to the next live one above it,
// or becomes static if there is none.
Rigidbody* PhysicsWorldImpl::live_body_for(const Collider& c) const {
  for (const GameObject* o = &c.game_object(); o;
       o = o->transform().parent() ? &o->transform().parent()->game_object() : nullptr) {
    auto ours = [this](const Rigidbody* b) {
      return b->state_ && b->state_->live && b->pw_ && &b->pw_->impl() == this;
    };
    // Nearly always one body or none: look at the first before listing them all.
    Rigidbody* first = o->get_component<Rigidbody>();
    if (!first) continue;
    if (ours(first)) return first;
    for (Rigidbody* b : o->get_components<Rigidbody>())
      if (ours(b)) return b;
  }
  return nullptr;
}

Pose PhysicsWorldImpl::object_pose(const Rigidbody& b) const {
  const BodyState& s = *b.state_;
  Pose com_frame = Pose::from(s.rb->getWorldTransform());
  // Bullet places a body by its centre of mass, so the offset is taken off again in the body's own
  // frame. With com (0, 1, 0), an unrotated Bullet position of (5, 3, 0) means the object is at
  // (5, 2, 0).
  return com_frame * Pose{-s.com, {}};
}

// --- Flush -------------------------------------------------------------------------------------------

void PhysicsWorldImpl::flush(bool with_joints) {
  // Objects cannot be added or removed while Bullet is stepping; the dirty flags stay set and the
  // work is done at the next flush.
  if (stepping) return;
  int guard = 0;
  // Work done inside may raise the flag again, so it repeats, but at most four times; a flag still
  // raised then waits for the next flush.
  while (structure_dirty && guard++ < 4) {
    structure_dirty = false;
    thinnest_dirty = true;
    // Ends the rest runs counted in count_rest and voids what was noted about which bodies carry
    // triggers.
    ++rest_epoch;
    // Colliders come before bodies: this pass settles who owns which collider and marks the bodies
    // that the next loop has to rebuild.
    for (size_t i = 0; i < colliders.size(); ++i) reconcile_collider(*colliders[i]);
    for (size_t i = 0; i < bodies.size(); ++i)
      if (bodies[i]->state_->rebuild) rebuild_body(*bodies[i]);
    ignores_dirty = true;
  }
  // Replaced shapes are freed only now, once the bodies whose compounds pointed at them have been
  // rebuilt.
  graveyard.clear();
  if (ignores_dirty) reapply_ignores();
  // Joints come last because they need bodies already built and in the world.
  if (with_joints) reconcile_joints();
}

namespace {
ColliderSignature signature_of(const Collider& c, const Rigidbody* owner) {
  // Gathers what the pieces are built from. rel is the collider's pose in its body's frame and
  // stays the identity when both share an object, or when there is no body.
  ColliderSignature sig;
  sig.desc = c.shape();
  sig.center = c.center;
  sig.scale = c.transform().lossy_scale();
  sig.trigger = c.is_trigger;
  if (owner && &owner->game_object() != &c.game_object())
    sig.rel = transform_pose(owner->transform()).inverse() * transform_pose(c.transform());
  return sig;
}
}  // namespace

// Tells whether the built pieces still fit the collider. A collider on a child object needs its
// pose relative to the body, which is costly, so the two world versions are remembered after a
// full match and then stand in for that comparison.
bool PhysicsWorldImpl::signature_holds(const Collider& c, ColliderState& s) {
  const bool apart = s.owner && &s.owner->game_object() != &c.game_object();
  if (!apart) {
    // On its body's own object, or static: the transform gives only the scale.
    return c.is_trigger == s.sig.trigger && same_bits(c.center, s.sig.center) && c.has_shape(s.sig.desc) &&
           same_bits(c.transform().lossy_scale(), s.sig.scale) && same_bits(s.sig.rel.p, Vec3{}) &&
           same_bits(s.sig.rel.q, Quat{});
  }
  const uint64_t version = c.transform().world_version();
  const uint64_t owner_version = s.owner->transform().world_version();
  if (version == s.sig_version && owner_version == s.sig_owner_version && s.owner == s.sig_owner) {
    // Scale and placement come from transforms that have not changed since they last matched.
    return c.is_trigger == s.sig.trigger && same_bits(c.center, s.sig.center) && c.has_shape(s.sig.desc);
  }
  if (!(signature_of(c, s.owner) == s.sig)) return false;
  s.sig_version = version;
  s.sig_owner_version = owner_version;
  s.sig_owner = s.owner;
  return true;
}

// Brings one collider up to date in three stages: who owns it, its pieces, and its own Bullet
// object. Solids on a body end after the second stage and become part of the body's shape in
// rebuild_body; triggers and loose solids go on to an object of their own.
void PhysicsWorldImpl::reconcile_collider(Collider& c) {
  ColliderState& s = *c.state_;
  loose_dirty = true;  // its object or owner may change here
  Rigidbody* want = s.live ? live_body_for(c) : nullptr;
  if (want != s.owner) {
    // Both the body losing the collider and the one gaining it need a new shape, mass distribution
    // and centre of mass.
    if (s.owner) {
      std::erase(s.owner->state_->colliders, &c);
      s.owner->state_->rebuild = true;
    }
    s.owner = want;
    if (want) {
      want->state_->colliders.push_back(&c);
      want->state_->rebuild = true;
    }
    s.built = false;
  }
  if (!s.live) return;
  // s.owner is want by now: the quick check compares against the same body.
  bool changed = !s.built || !signature_holds(c, s);
  if (changed) {
    const ColliderSignature sig = signature_of(c, want);
    // The body's compound may still point at these shapes until it is rebuilt, so they are parked
    // instead of freed; flush empties the graveyard afterwards.
    for (auto& p : s.pieces) graveyard.push_back(std::move(p));
    s.pieces = build_pieces(c, sig.scale);
    s.sig = sig;
    // No real version is expected to equal this, so the next check makes the full comparison once
    // before trusting versions.
    s.sig_version = ~0ull;
    s.built = true;
    if (want) want->state_->rebuild = true;
  }

  // Triggers keep their own object even on a body, since no-contact-response is a flag of the
  // whole object and would otherwise apply to the body's solid shapes too.
  bool own = c.is_trigger || !want;
  ObjKind kind = c.is_trigger ? ObjKind::Trigger : ObjKind::Static;
  if (!own) {
    // A trigger turned solid, or a loose solid that gained a body, gives up its own object here.
    if (s.object) {
      if (s.in_world) remove_object(s.object.get(), false);
      forget_object(s.object.get());
      s.object.reset();
      s.compound.reset();
      s.in_world = false;
      ignores_dirty = true;
    }
    return;
  }
  if (s.object && !changed && s.rec.kind == kind && s.rec.body == want) return;

  if (!s.object) {
    s.object = std::make_unique<btCollisionObject>();
    s.compound = std::make_unique<btCompoundShape>(false);
    s.object->setCollisionShape(s.compound.get());
    s.object->setUserPointer(&s.rec);
    ignores_dirty = true;
  } else if (s.in_world) {
    // Out of the world before the shapes change, so that pairs and contacts made for the old
    // children are dropped.
    remove_object(s.object.get(), false);
    s.in_world = false;
  }
  while (s.compound->getNumChildShapes() > 0) s.compound->removeChildShapeByIndex(s.compound->getNumChildShapes() - 1);
  s.rec.kind = kind;
  s.rec.body = want;
  s.rec.dynamic = false;
  s.rec.children.clear();
  for (auto& p : s.pieces) {
    s.compound->addChildShape(p.local.bt(), p.shape.get());
    // Children are recorded in the order they enter the compound, which is what lets a child index
    // from a contact find its collider.
    s.rec.add_child(&c);
  }
  s.compound->recalculateLocalAabb();
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (c.is_trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= want ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  s.object->setCollisionFlags(flags);
  // A trigger carried by a body is kept awake, because Bullet skips a pair when both objects are
  // asleep and the trigger would miss sleeping bodies it moves into.
  s.object->forceActivationState(want ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  Pose pose = transform_pose(c.transform());
  // An existing body's simulated pose is used, as its transform may be behind or interpolated. A
  // body not yet built is handled by rebuild_body, which places its triggers at the end.
  if (want && want->state_->rb) pose = object_pose(*want) * s.sig.rel;
  s.last_pose = transform_pose(c.transform());
  s.last_pose_version = ~0ull;
  s.object->setWorldTransform(pose.bt());
  s.layer = c.game_object().layer;
  add_object(s.object.get(), s.layer, false);
  s.in_world = true;
}

// Makes the body's Bullet shape, centre of mass and inertia afresh from its solid colliders,
// keeping the simulated pose. The pieces must be current, so reconcile_collider comes first in a
// flush. The inertia is stored for unit mass, so a later change of mass needs no geometry.
void PhysicsWorldImpl::rebuild_body(Rigidbody& b) {
  BodyState& s = *b.state_;
  s.rebuild = false;
  ++joint_inputs;
  unsettle(s);
  if (!s.live) {
    if (s.in_world) remove_object(s.rb.get(), true);
    return;
  }
  bool fresh = !s.rb;
  Pose pose = fresh ? transform_pose(b.transform()) : object_pose(b);
  if (fresh) {
    s.compound = std::make_unique<btCompoundShape>(false);
    // Mass and inertia of 1 are placeholders; apply_settings at the end puts in the real ones.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, s.compound.get(), btVector3(1, 1, 1));
    s.rb = std::make_unique<btRigidBody>(info);
    s.rb->setUserPointer(&s.rec);
    s.rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
  }
  if (s.in_world) remove_object(s.rb.get(), true);

  // Solid pieces, placed in the object's frame.
  struct Placed {
    Collider* c;
    const Piece* piece;
    Pose at;
  };
  std::vector<Placed> placed;
  float total = 0;
  Vec3 weighted;
  for (Collider* c : s.colliders) {
    ColliderState& cs = *c->state_;
    if (!cs.live || c->is_trigger) continue;
    for (const Piece& p : cs.pieces) {
      Pose at = cs.sig.rel * p.local;
      placed.push_back({c, &p, at});
      // The centre of mass is the volume-weighted mean of the piece positions: volume 1 at x = 0
      // and volume 3 at x = 4 give 12 / 4 = 3. With no volume at all it falls back to the object's
      // origin.
      total += p.volume;
      weighted += at.p * p.volume;
    }
  }
  // Remembered so that apply_settings can tell when the override has changed and a rebuild is due.
  s.com_override = b.centre_of_mass_override;
  if (s.com_override.overridden)
    s.com = s.com_override.local;
  else
    s.com = total > 0 ? weighted / total : Vec3{};

  while (s.compound->getNumChildShapes() > 0) s.compound->removeChildShapeByIndex(s.compound->getNumChildShapes() - 1);
  s.rec.children.clear();
  // One piece centred on the centre of mass is used as it is: Bullet sweeps only convex shapes
  // for continuous collision.
  btCollisionShape* direct = nullptr;
  if (placed.size() == 1) {
    Pose child = Pose{-s.com, {}} * placed[0].at;
    // The squared limit allows an offset below about 1e-6 units. The absolute value of w is taken
    // because q and −q are the same rotation.
    if (child.p.sqr_length() < 1e-12f && std::fabs(child.q.w) > 1 - 1e-7f) direct = placed[0].piece->shape.get();
  }
  Vec3 inertia;
  s.min_extent = 0;
  s.half_width = 0;
  for (const Placed& p : placed) {
    Pose child = Pose{-s.com, {}} * p.at;
    if (!direct) s.compound->addChildShape(child.bt(), p.piece->shape.get());
    s.rec.add_child(p.c);
    // Unit-mass share by volume; rotate the piece's inertia into the body frame and move it to the centre of mass.
    float m = total > 0 ? p.piece->volume / total : 1.0f / static_cast<float>(placed.size());
    btVector3 local;
    p.piece->shape->calculateLocalInertia(m, local);
    btMatrix3x3 r(to_bt(child.q));
    btMatrix3x3 i = r.scaled(local) * r.transpose();
    Vec3 d = child.p;
    // Parallel-axis shift: a share m at offset d adds m times the squared distance from each axis.
    // With m 0.5 and d (2, 0, 0) that is (0, 2, 2). Only the diagonal is kept, as Bullet takes a
    // body's local inertia as three values.
    inertia += Vec3{i[0][0] + m * (d.y * d.y + d.z * d.z), i[1][1] + m * (d.x * d.x + d.z * d.z),
                    i[2][2] + m * (d.x * d.x + d.y * d.y)};
    btVector3 mn, mx;
    p.piece->shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    float e = std::min({half.x(), half.y(), half.z()});
    // Zero stands for no piece seen yet, so the first one sets the value and later ones can only
    // lower it; half_width works the same way.
    s.min_extent = s.min_extent == 0 ? e : std::min(s.min_extent, e);
    const float hw = plane_width(*p.piece) * 0.5f;
    s.half_width = s.half_width == 0 ? hw : std::min(s.half_width, hw);
  }
  s.compound->recalculateLocalAabb();
  // A body without solid pieces still gets a non-zero inertia, since Bullet reads zero as an axis
  // that cannot turn.
  s.unit_inertia = placed.empty() ? Vec3{1, 1, 1} : inertia;
  s.rb->setCollisionShape(direct ? direct : s.compound.get());
  // Joint frames are given to Bullet relative to the centre of mass, which may have moved;
  // reconcile_joints sees the new generation and builds the constraint again.
  ++s.generation;

  // The object stays where it was while Bullet's transform follows the new centre: an unrotated
  // object at x = 5 whose com moves from 0 to 1 goes from 5 to 6 in Bullet.
  Pose com_frame = pose * Pose{s.com, {}};
  s.rb->setWorldTransform(com_frame.bt());
  s.rb->setInterpolationWorldTransform(com_frame.bt());
  if (fresh) {
    s.cur = s.prev = pose;
    // The rotation with its turn about z taken out. settle_pose puts the current turn back on top
    // of it, so a planar body keeps its original tilt. It is taken when the body is first made or
    // teleported, not at later rebuilds, which would adopt drift.
    s.plane_ref = z_twist(pose.q).inverse() * pose.q;
    s.plane_z = pose.p.z;
  }
  // The force flag puts the body back into the world after its removal above. The override was
  // stored a moment ago and matches, so apply_settings does not call back here.
  apply_settings(b, true);
  place_body_triggers(b);
}

// Copies settings that differ from those last applied into Bullet. A change of mass, kind,
// gravity, freeze or layer takes the body out and adds it again, because Bullet sorts bodies and
// forms pairs on insertion; damping can be changed in place.
void PhysicsWorldImpl::apply_settings(Rigidbody& b, bool force) {
  BodyState& s = *b.state_;
  if (!s.live || !s.rb) return;
  if (!(b.centre_of_mass_override == s.com_override)) {
    rebuild_body(b);
    return;
  }
  float mass = std::max(b.mass, kMinMass);
  int layer = b.game_object().layer;
  bool reinsert = force || !s.in_world || mass != s.mass || b.is_kinematic != s.kinematic ||
                  b.use_gravity != s.gravity || !(b.freeze == s.freeze) || layer != s.layer;
  btRigidBody& rb = *s.rb;
  if (reinsert) {
    unsettle(s);
    if (s.in_world) remove_object(&rb, true);
    int flags = rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.is_kinematic)
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
      flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    if (b.is_kinematic)
      rb.setMassProps(0, btVector3(0, 0, 0));
    else
      rb.setMassProps(mass, to_bt(s.unit_inertia * mass));
    rb.updateInertiaTensor();
    const Freeze& f = b.freeze;
    // A factor of 0 stops movement along that world axis and 1 leaves it free.
    rb.setLinearFactor(btVector3(f.has(Freeze::kPositionX) ? 0 : 1, f.has(Freeze::kPositionY) ? 0 : 1,
                                 f.has(Freeze::kPositionZ) ? 0 : 1));
    rb.setAngularFactor(btVector3(f.has(Freeze::kRotationX) ? 0 : 1, f.has(Freeze::kRotationY) ? 0 : 1,
                                  f.has(Freeze::kRotationZ) ? 0 : 1));
    if (b.use_gravity)
      rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else {
      rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      // The flag only keeps the world from assigning its gravity; a value given earlier would go
      // on pulling, so it is cleared too.
      rb.setGravity(btVector3(0, 0, 0));
    }
    // PairFilter reads this as soon as the body is added and its first overlaps are found, so it
    // has to be set before add_object.
    s.rec.dynamic = !b.is_kinematic;
    // The forced form is needed: Bullet's plain setter ignores changes while deactivation is
    // disabled, so a body that stops being kinematic could not sleep again.
    rb.forceActivationState(b.is_kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb.setDeactivationTime(0);
    apply_ccd(s);
    s.mass = mass;
    s.kinematic = b.is_kinematic;
    s.gravity = b.use_gravity;
    s.freeze = b.freeze;
    s.layer = layer;
    add_object(&rb, layer, true);
    s.in_world = true;
    // Bullet stores gravity as a force, acceleration times mass, so it is given again once the new
    // mass is in place.
    if (b.use_gravity && !b.is_kinematic) rb.setGravity(dw->getGravity());
  }
  if (force || b.drag != s.drag || b.angular_drag != s.angular_drag) {
    unsettle(s);
    rb.setDamping(bullet_damping(b.drag, dt), bullet_damping(b.angular_drag, dt));
    s.drag = b.drag;
    s.angular_drag = b.angular_drag;
  }
}

void PhysicsWorldImpl::apply_ccd(BodyState& s) const {
  if (!s.rb) return;
  if (s.half_width <= 0) {
    // A threshold of 0 turns Bullet's continuous sweep off for this body.
    s.rb->setCcdMotionThreshold(0);
    return;
  }
  // A step that carries the body's centre past the middle of a wall pushes it out on the far
  // side. Sweeps start well before that: at 80 % of the body's half width plus the wall's.
  const float reach = s.half_width + 0.5f * thinnest_static;
  // For a half width of 0.5 and a thinnest wall of 0.2, reach is 0.6: sweeping starts when a step
  // moves the body more than 0.48, using a sphere of radius 0.4.
  s.rb->setCcdMotionThreshold(0.8f * reach);
  s.rb->setCcdSweptSphereRadius(s.half_width * 0.8f);
}

void PhysicsWorldImpl::update_thinnest_static() {
  if (!thinnest_dirty) return;
  thinnest_dirty = false;
  float thinnest = 0;
  for (Collider* c : colliders) {
    const ColliderState& s = *c->state_;
    // Only live solids that belong to no body count as walls here.
    if (!s.live || !s.built || s.owner || c->is_trigger) continue;
    for (const Piece& p : s.pieces) {
      const float w = plane_width(p);
      thinnest = thinnest == 0 ? w : std::min(thinnest, w);
    }
  }
  if (thinnest == thinnest_static) return;
  thinnest_static = thinnest;
  // The sweep threshold of every body includes this width, so they are all set again when it
  // changes.
  for (Rigidbody* b : bodies) apply_ccd(*b->state_);
}

// Gives callers the Bullet body with pending structure, settings and outside transform changes
// applied, or null if there is none. During a step it hands the body back as it is, since nothing
// may be restructured then.
btRigidBody* PhysicsWorldImpl::ensure(const Rigidbody& cb) {
  auto& b = const_cast<Rigidbody&>(cb);
  if (!b.state_) return nullptr;
  flush();
  if (!b.state_ || !b.state_->rb || !b.state_->live) return b.state_ ? b.state_->rb.get() : nullptr;
  if (!stepping) {
    apply_settings(b, false);
    BodyState& s = *b.state_;
    Pose t = transform_pose(b.transform());
    // A transform that is not bit for bit what physics last wrote was moved by someone else, and
    // the body jumps to it.
    if (!s.has_written || !same_bits(t.p, s.written.p) || !same_bits(t.q, s.written.q)) teleport(b, t);
  }
  return b.state_->rb.get();
}

// --- Poses ---------------------------------------------------------------------------------------------

void PhysicsWorldImpl::teleport(Rigidbody& b, const Pose& pose) {
  BodyState& s = *b.state_;
  unsettle(s);
  // Both ends of the interpolation are set, so the body appears at the new place at once instead
  // of sliding there from the old one.
  s.cur = s.prev = pose;
  s.written = pose;
  s.has_written = true;
  // Forces the next sync to compare the pose itself, which then matches written and does not
  // teleport again.
  s.written_version = ~0ull;
  s.plane_ref = z_twist(pose.q).inverse() * pose.q;
  s.plane_z = pose.p.z;
  // A move asked for earlier is given up: the jump takes its place.
  s.pending_move = false;
  btTransform t = (pose * Pose{s.com, {}}).bt();
  s.rb->setWorldTransform(t);
  // Bullet works out a kinematic body's velocity from the gap between this transform and the world
  // transform. Setting both keeps a jump from counting as speed and flinging what it touches.
  s.rb->setInterpolationWorldTransform(t);
  if (s.in_world) {
    if (!s.kinematic) s.rb->activate(true);
    dw->updateSingleAabb(s.rb.get());
  }
  place_body_triggers(b);
}

void PhysicsWorldImpl::place_own_object(Collider& c, const Pose& pose) {
  ColliderState& s = *c.state_;
  s.last_pose = pose;
  s.object->setWorldTransform(pose.bt());
  if (s.in_world) dw->updateSingleAabb(s.object.get());
}

void PhysicsWorldImpl::place_body_triggers(Rigidbody& b) {
  BodyState& s = *b.state_;
  // Places the objects that the body's colliders own at the body's simulated pose, not at their
  // transforms, so triggers move in step with it.
  if (!s.rb) return;
  // Most bodies carry none: known so, their colliders need not be visited every step.
  if (s.carried_epoch == rest_epoch && !s.carries_objects) return;
  std::optional<Pose> body_pose;  // only bodies carrying triggers need it
  bool carries = false;
  for (Collider* c : s.colliders) {
    ColliderState& cs = *c->state_;
    if (!cs.object) continue;
    carries = true;
    if (!body_pose) body_pose = object_pose(b);
    cs.object->setWorldTransform((*body_pose * cs.sig.rel).bt());
    if (cs.in_world) dw->updateSingleAabb(cs.object.get());
  }
  s.carries_objects = carries;
  s.carried_epoch = rest_epoch;
}

// Lists the bodies that have triggers to move, so post_step need not visit the others. The two
// stamps tell post_step when the list is out of date.
void PhysicsWorldImpl::list_carriers() {
  carriers.clear();
  for (Rigidbody* b : bodies) {
    const BodyState& s = *b->state_;
    if (std::any_of(s.colliders.begin(), s.colliders.end(),
                    [](const Collider* c) { return c->state_->object != nullptr; }))
      carriers.push_back(b);
  }
  carriers_epoch = rest_epoch;
  carriers_structure = structure_version;
}

// Carries transform changes made outside physics over to Bullet. Bodies whose pose differs from
// the last one written are teleported, and loose objects are moved.
void PhysicsWorldImpl::sync_poses() {
  // Several queries a frame find the world as the last one left it: nothing to compare.
  if (synced_pose_changes == Transform::pose_changes() && synced_structure == structure_version) return;
  for (size_t i = 0; i < bodies.size(); ++i) {
    prefetch_ahead(bodies, i);
    Rigidbody* b = bodies[i];
    BodyState& s = *b->state_;
    if (!s.live || !s.rb) continue;
    if (s.has_written && b->transform().world_version() == s.written_version) continue;  // as written
    unsettle(s);  // touched by someone else: the next step looks at it again
    Pose t = transform_pose(b->transform());
    if (!s.has_written || !same_bits(t.p, s.written.p) || !same_bits(t.q, s.written.q)) teleport(*b, t);
  }
  if (loose_dirty) list_loose_objects();
  for (size_t i = 0; i < loose_objects.size(); ++i) {
    if (i + 4 < loose_objects.size()) __builtin_prefetch(loose_objects[i + 4].transform);
    LooseObject& o = loose_objects[i];
    const uint64_t version = o.transform->world_version();
    if (version == o.version) continue;  // not moved since it was checked
    Collider& c = *o.collider;
    ColliderState& s = *c.state_;
    Pose t = transform_pose(*o.transform);
    if (!same_bits(t.p, s.last_pose.p) || !same_bits(t.q, s.last_pose.q)) place_own_object(c, t);
    // Stored in both places: the list entry serves the next sync, and the collider's copy survives
    // when the list is made anew.
    s.last_pose_version = o.version = version;
  }
  synced_pose_changes = Transform::pose_changes();
  synced_structure = structure_version;
}

void PhysicsWorldImpl::list_loose_objects() {
  loose_dirty = false;
  loose_objects.clear();
  for (Collider* c : colliders) {
    const ColliderState& s = *c->state_;
    // Objects with an owner are left out, since place_body_triggers moves them.
    if (s.object && !s.owner) loose_objects.push_back({&c->transform(), c, s.last_pose_version});
  }
}

bool PhysicsWorldImpl::shallower(const Rigidbody* x, const Rigidbody* y) { return x->state_->depth < y->state_->depth; }

// Tells whether the bodies stand parents before children, the order pose writing needs because
// setting a parent's transform moves its children. Depths 0, 1, 1 are in order; 0, 2, 1 are not.
// The answer is kept until the structure or the hierarchy changes.
bool PhysicsWorldImpl::depths_in_order() {
  const uint64_t hierarchy = Transform::hierarchy_changes();
  if (depths_structure == structure_version && depths_hierarchy == hierarchy) return depths_ordered;
  // Sorted as std::is_sorted with shallower would find, in the same walk.
  bool in_order = true;
  int last = 0;
  for (size_t i = 0; i < bodies.size(); ++i) {
    prefetch_ahead(bodies, i);
    Rigidbody* b = bodies[i];
    BodyState& s = *b->state_;
    // Re-parenting the object or any above it changes its world version.
    const uint64_t version = b->transform().world_version();
    if (version != s.depth_version) {
      s.depth = depth_of(b->game_object());
      s.depth_version = version;
    }
    if (i > 0 && s.depth < last) in_order = false;
    last = s.depth;
  }
  depths_structure = structure_version;
  depths_hierarchy = hierarchy;
  depths_ordered = in_order;
  return in_order;
}

void PhysicsWorldImpl::write_poses(bool interpolated, double alpha) {
  if (!depths_in_order()) {
    // Bodies of equal depth keep their relative order, so the sort does not shuffle them from one
    // run to the next.
    std::stable_sort(bodies.begin(), bodies.end(), shallower);
    depths_ordered = true;
    carriers_structure = ~0ull;  // listed in the old order
  }
  float a = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
  for (Rigidbody* b : bodies)
    if (!is_still(*b->state_)) write_pose(*b, interpolated, a);
}

// Returns whether the transform was written; post_step counts a step as rest only if it was not.
bool PhysicsWorldImpl::write_pose(Rigidbody& b, bool interpolated, float a) {
  BodyState& s = *b.state_;
  if (!s.in_world) return false;
  Pose p = s.cur;
  // Blends the last two steps: from x = 0 to x = 4, a fraction of 0.25 shows the body at 1.
  if (interpolated && b.interpolate) p = {Vec3::lerp(s.prev.p, s.cur.p, a), Quat::slerp(s.prev.q, s.cur.q, a)};
  Transform& t = b.transform();
  // A sleeping body, or one whose step left it where it was: nothing to write.
  if (s.has_written && same_bits(p.p, s.write_input.p) && same_bits(p.q, s.write_input.q) &&
      t.world_version() == s.written_version)
    return false;
  t.set_pose(p.p, p.q);
  // What is read back may differ from p in the last bits after passing through the parent. Later
  // checks for outside moves compare with this value, while the skip above compares with
  // write_input.
  s.written = {t.position(), t.rotation()};  // worked out by set_pose: no second visit to the parent
  s.has_written = true;
  s.write_input = p;
  s.written_version = t.world_version();
  s.depth_version = s.written_version;  // writing a pose leaves the hierarchy as it was
  return true;
}

// --- Ignored pairs -------------------------------------------------------------------------------------

void PhysicsWorldImpl::clear_pair_manifolds(btCollisionObject* a, btCollisionObject* b) {
  // Contact points found earlier stay cached in the manifolds, so a pair that is switched off has
  // to be emptied or the old points could still act.
  if (!a || !b) return;
  // Compound pairs keep one manifold per child pair: clear every manifold of the two objects.
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if ((m->getBody0() == a && m->getBody1() == b) || (m->getBody0() == b && m->getBody1() == a)) m->clearManifold();
  }
}

void PhysicsWorldImpl::restore_pair(btCollisionObject* a, btCollisionObject* b) {
  btBroadphaseProxy* pa = a ? a->getBroadphaseHandle() : nullptr;
  btBroadphaseProxy* pb = b ? b->getBroadphaseHandle() : nullptr;
  // The broadphase reports a pair when its boxes begin to overlap. One refused while already
  // overlapping is not reported again, so it is added by hand, and only if the boxes do overlap
  // now.
  if (!pa || !pb || !TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax)) return;
  btOverlappingPairCache* cache = dw->getPairCache();
  // The cache asks PairFilter before adding, so a pair refused for another reason, such as its
  // layers, stays out.
  if (!cache->findPair(pa, pb)) cache->addOverlappingPair(pa, pb);
}

void PhysicsWorldImpl::reapply_ignores() {
  ignores_dirty = false;
  std::vector<ObjectPair>& want = wanted_ignores;
  want.clear();
  for (const auto& [a, b] : ignored) {
    btCollisionObject* oa = object_of(*a);
    btCollisionObject* ob = object_of(*b);
    // Two solid colliders of one body share its object, and an object cannot ignore itself.
    if (!oa || !ob || oa == ob) continue;
    // Lower address first, so a pair named either way round becomes the same entry. Ignoring works
    // per object: a pair naming one solid collider of a body covers the body's whole shape.
    want.push_back(oa < ob ? std::pair{oa, ob} : std::pair{ob, oa});
  }
  // The same pairs as last time, none forgotten since (forgetting only removes): all applied.
  if (want == ignores_seen.wanted && applied_ignores.size() == ignores_seen.applied) return;
  // Kept before sorting, because the check above compares the list as it comes out of ignored.
  ignores_seen.wanted = want;
  // The wanted object pairs in the order a set of them would keep, without a node per pair.
  std::sort(want.begin(), want.end());
  want.erase(std::unique(want.begin(), want.end()), want.end());
  for (auto it = applied_ignores.begin(); it != applied_ignores.end();) {
    if (!std::binary_search(want.begin(), want.end(), *it)) {
      it->first->setIgnoreCollisionCheck(it->second, false);
      it->second->setIgnoreCollisionCheck(it->first, false);
      restore_pair(it->first, it->second);
      it = applied_ignores.erase(it);
    } else {
      ++it;
    }
  }
  // Every applied pair is wanted now: both run in the same order, so one walk finds the new ones.
  auto applied = applied_ignores.begin();
  for (const ObjectPair& p : want) {
    if (applied != applied_ignores.end() && *applied == p) {
      ++applied;
      continue;
    }
    // Bullet's check is kept per object, so both sides have to be told.
    p.first->setIgnoreCollisionCheck(p.second, true);
    p.second->setIgnoreCollisionCheck(p.first, true);
    clear_pair_manifolds(p.first, p.second);
    applied_ignores.insert(applied, p);
  }
  ignores_seen.applied = applied_ignores.size();
}

// --- Joints --------------------------------------------------------------------------------------------

void PhysicsWorldImpl::drop_constraint(Joint& j) {
  JointState* s = j.state_.get();
  if (!s || !s->constraint) return;
  // The bodies are noted before the constraint is freed. restore_pair comes after removal because,
  // until then, jointed bodies that must not touch are still refused by the filter.
  btRigidBody& a = s->constraint->getRigidBodyA();
  btRigidBody& b = s->constraint->getRigidBodyB();
  dw->removeConstraint(s->constraint.get());
  s->constraint.reset();
  ++joint_inputs;
  restore_pair(&a, &b);  // the two may touch from now on, even where they overlap already
}

// A snapshot of the counters that the joints depend on; as long as it is unchanged,
// reconcile_joints has nothing to do.
PhysicsWorldImpl::JointsSeen PhysicsWorldImpl::joints_now() const {
  return {structure_version, joint_inputs, g_bodies_freed.load(std::memory_order_relaxed),
          g_joint_setting_changes.load(std::memory_order_relaxed)};
}

bool PhysicsWorldImpl::joints_settled() {
  const JointsSeen now = joints_now();
  if (joints_seen == now) return true;  // no setting assigned since all matched
  JointsSeen settings_apart = now;
  // With the settings count made equal, a remaining difference means that the structure, a joint
  // input or a freed body changed, and the full pass is needed.
  settings_apart.settings = joints_seen.settings;
  if (!(joints_seen == settings_apart)) return false;
  // Some joint setting was assigned (perhaps the value it had): compare them all.
  for (size_t i = 0; i < joints.size(); ++i) {
    if (i + 6 < joints.size()) {
      __builtin_prefetch(&joints[i + 6]->connected_body);
      __builtin_prefetch(&joints[i + 6]->seen_connected_);
    }
    const Joint* j = joints[i];
    if (!same_ref(j->connected_body.value(), j->seen_connected_) || j->enable_collision != j->seen_collide_)
      return false;
  }
  // The values proved the same, so the new count is adopted and the next call returns at the first
  // comparison.
  joints_seen.settings = now.settings;
  return true;
}

void PhysicsWorldImpl::reconcile_joints() {
  // Queries flush many times a frame; mostly nothing a joint depends on has changed.
  if (joints_settled()) return;
  for (Joint* j : joints) {
    JointState& s = *j->state_;
    j->seen_connected_ = j->connected_body;
    j->seen_collide_ = j->enable_collision;
    // The cached body pointer is good for one structure version; removing a body raises the
    // version, so a freed one is looked up afresh before use.
    if (s.own_body_version != structure_version) {
      s.own_body = j->game_object().get_component<Rigidbody>();
      s.own_body_version = structure_version;
    }
    Rigidbody* a = s.own_body;
    Rigidbody* b = j->connected_body.get();
    auto in_world = [](Rigidbody* r) { return r && r->state_ && r->state_->in_world && r->state_->live; };
    // No connected body means a joint to the world, which is allowed. A connected body that is out
    // of the world holds the joint back until it returns, and a body is not joined to itself.
    bool want = s.live && !s.broken && in_world(a) && (!b || in_world(b)) && a != b;
    if (s.constraint) {
      // want must be tested first: it guarantees that a exists and has state, which the later
      // comparisons read.
      bool stale = !want || s.a != a || s.b != b || s.gen_a != a->state_->generation ||
                   (b && s.gen_b != b->state_->generation) || s.collide != j->enable_collision;
      if (stale) drop_constraint(*j);
    }
    if (want && !s.constraint) build_joint(*j);
  }
  // Taken after the loop, since dropping constraints raises joint_inputs and an earlier snapshot
  // would already be stale.
  joints_seen = joints_now();
}

void PhysicsWorldImpl::build_joint(Joint& j) {
  JointState& s = *j.state_;
  Rigidbody* a = s.own_body;
  Rigidbody* b = j.connected_body.get();
  BodyState& A = *a->state_;
  // New frames when first built or when the connected body changed (a body that is gone leaves
  // the joint anchored to the world where it is now).
  bool same_partner = b ? (s.frames_for_body && b->live_id() == s.frames_for_id) : !s.frames_for_body;
  // Otherwise the old frames are reused, so a rebuild after a change of mass or shape does not
  // adopt whatever drift the joint has at that moment.
  if (!s.has_frames || !same_partner) {
    Vec3 anchor = Vec3::scale(j.anchor, a->transform().lossy_scale());
    s.frame_a = {anchor, rotation_from_z(j.axis)};
    // Both frames describe the same place in the world at this moment. With a at x = 2, an anchor
    // of 1 and b at x = 5, all unrotated, the joint is at 3 and frame_b lies at −2.
    Pose world_frame = A.cur * s.frame_a;
    s.frame_b = b ? b->state_->cur.inverse() * world_frame : world_frame;
    s.frames_for_body = b != nullptr;
    s.frames_for_id = b ? b->live_id() : LiveId{};
    s.has_frames = true;
  }
  btRigidBody& ra = *A.rb;
  btRigidBody& rb = b ? *b->state_->rb : btTypedConstraint::getFixedBody();
  // Bullet measures joint frames from the centre of mass, so the object-relative frames are
  // shifted by it.
  btTransform fa = (Pose{-A.com, {}} * s.frame_a).bt();
  btTransform fb = (b ? Pose{-b->state_->com, {}} * s.frame_b : s.frame_b).bt();
  if (s.hinge)
    s.constraint = std::make_unique<btHingeConstraint>(ra, rb, fa, fb);
  else
    s.constraint = std::make_unique<btFixedConstraint>(ra, rb, fa, fb);
  s.feedback = btJointFeedback();
  // Bullet writes the solved loads through this pointer, which points into the joint's state; the
  // state must outlive the constraint. settle_load reads them after the step.
  s.constraint->setJointFeedback(&s.feedback);
  s.constraint->enableFeedback(true);
  dw->addConstraint(s.constraint.get(), !j.enable_collision);
  if (!j.enable_collision) clear_pair_manifolds(&ra, &rb);
  s.a = a;
  s.b = b;
  s.gen_a = A.generation;
  s.gen_b = b ? b->state_->generation : 0;
  s.collide = j.enable_collision;
  // A new hinge has no limits, so the remembered ones are reset too; pre_step_joints then sees a
  // difference and applies the joint's limits again.
  s.limits_on = false;
  s.limits = {};
}

// --- Per step --------------------------------------------------------------------------------------------

void PhysicsWorldImpl::prepare_step() {
  // Joints wait until the end of the preparation, because the settings below may take bodies out
  // and add them again, and new joint frames are taken from synced poses.
  flush(false);
  update_thinnest_static();
  for (size_t i = 0; i < colliders.size(); ++i) {
    prefetch_ahead(colliders, i);
    Collider* c = colliders[i];
    ColliderState& s = *c->state_;
    if (!s.live || !s.built) continue;
    // Catches shapes, centres, scales or placements edited since the last step; the flush after
    // the loop rebuilds them together.
    if (!signature_holds(*c, s)) structure_dirty = true;
    if (s.object && s.in_world && c->game_object().layer != s.layer) {
      // Bullet fixes an object's group and mask when it is added, so a new layer means removing it
      // and adding it again.
      remove_object(s.object.get(), false);
      s.layer = c->game_object().layer;
      add_object(s.object.get(), s.layer, false);
    }
  }
  if (structure_dirty) flush(false);
  for (size_t i = 0; i < bodies.size(); ++i) {
    prefetch_ahead(bodies, i);
    if (bodies[i]->state_->live) apply_settings(*bodies[i], false);
  }
  // A transform set from outside since the last step wins over a pending move, as teleport clears
  // it.
  sync_poses();
  reconcile_joints();
  if (!moves_pending) return;
  moves_pending = false;
  for (Rigidbody* b : bodies) {
    BodyState& s = *b->state_;
    if (!s.pending_move) continue;
    if (!s.in_world) {
      moves_pending = true;  // it moves once it is back
      continue;
    }
    s.pending_move = false;
    unsettle(s);
    // Only the world transform is set, unlike in teleport: the gap to the interpolation transform
    // becomes the kinematic body's velocity for this step, so it pushes and carries what it
    // touches.
    s.rb->setWorldTransform((s.move_target * Pose{s.com, {}}).bt());
    dw->updateSingleAabb(s.rb.get());
  }
}

}  // namespace bc
