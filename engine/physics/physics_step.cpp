// One fixed step: joint drives, the Bullet step, the planar guard, poses, joint breaks, contacts,
// triggers, and the events they raise.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/types.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_internal.h"

namespace bc {
namespace {

constexpr float kNoLimit = std::numeric_limits<float>::infinity();

float wrap_pi(float a) {
  // fmod returns a value already in range unchanged; skip the slow call for the usual case.
  if (const float t = a + kPi; t >= 0 && t < 2 * kPi) return t - kPi;
  a = std::fmod(a + kPi, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return a - kPi;
}

Quat z_twist(Quat q) {
  float l = std::sqrt(q.z * q.z + q.w * q.w);
  return l > 1e-8f ? Quat{0, 0, q.z / l, q.w / l} : Quat{};
}

/// Whether a component may hear contact events (a type the registry does not know might).
bool hears_contacts(const Component& c) {
  const TypeInfo* t = c.type_info();
  return !t || t->has_contact_callbacks;
}

/// The collider's object, and its body's object (the collider's attached body, as the caller
/// found it) when that is another one.
std::array<GameObject*, 2> receivers_of(Collider& c, Rigidbody* body) {
  std::array<GameObject*, 2> objects{&c.game_object(), nullptr};
  if (body && &body->game_object() != objects[0]) objects[1] = &body->game_object();
  return objects;
}

/// Whether some component on the receiving objects may hear contact events at all.
bool any_listener(const std::array<GameObject*, 2>& objects) {
  return std::any_of(objects.begin(), objects.end(),
                     [](const GameObject* o) { return o && o->contact_listeners() > 0; });
}

/// Every component of the collider's receiving objects that may hear contact events.
template <class F>
void for_each_receiver(Collider& c, Rigidbody* body, F&& f) {
  const std::array<GameObject*, 2> objects = receivers_of(c, body);
  if (!any_listener(objects)) return;
  // Events come by the hundred: the list is reused (taken out while in use, so a callback that
  // raises more finds its own).
  thread_local std::vector<Ref<Component>> spare;
  std::vector<Ref<Component>> targets = std::move(spare);
  for (GameObject* o : objects) {
    if (!o || o->contact_listeners() == 0 || o->destroying() || !o->active_in_hierarchy()) continue;
    targets.clear();
    for (const auto& comp : o->components())
      if (!comp->destroying() && hears_contacts(*comp)) targets.emplace_back(comp.get());
    for (auto& r : targets)
      if (Component* comp = r.get()) f(*comp);
  }
  targets.clear();
  spare = std::move(targets);
}

Collision make_collision(Collider& other, Rigidbody* other_body, Vec3 v_self, Vec3 v_other,
                         std::vector<ContactPoint> points) {
  Collision col;
  col.collider = &other;
  col.rigidbody = other_body;
  col.game_object = col.rigidbody ? &col.rigidbody->game_object() : &other.game_object();
  col.relative_velocity = v_other - v_self;
  col.contacts = std::move(points);
  return col;
}

std::vector<ContactPoint> mirrored(const std::vector<ContactPoint>& pts) {
  std::vector<ContactPoint> out = pts;
  for (auto& p : out) {
    p.normal = -p.normal;
    std::swap(p.this_collider, p.other_collider);
  }
  return out;
}

}  // namespace

void PhysicsWorld::physics_step(float dt) {
  auto t0 = std::chrono::steady_clock::now();
  PhysicsWorldImpl& I = *impl_;
  I.dt = dt;
  I.prepare_step();
  I.pre_step_joints();
  I.stepping = true;
  const auto bullet_start = std::chrono::steady_clock::now();
  I.dw->stepSimulation(dt, 0, dt);
  const double bullet_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - bullet_start).count();
  if (World* w = World::current_or_null()) w->profile().add_bullet_ms(bullet_ms);
  I.stepping = false;
  ++I.step_index;
  I.post_step();
  I.check_joint_breaks();
  I.collect_contacts();
  I.last_step_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  I.deliver_events();
}

void PhysicsWorld::pointer_events() {
  PhysicsWorldImpl& I = *impl_;
  bool any = std::any_of(I.bodies.begin(), I.bodies.end(),
                         [](const Rigidbody* b) { return b->interpolate && b->state_->in_world; });
  if (!any) return;
  I.flush();
  I.sync_poses();
  World* w = World::current_or_null();
  I.write_poses(true, w ? w->fixed_alpha() : 1.0);
}

void PhysicsWorldImpl::pre_step_joints() {
  for (size_t i = 0; i < joints.size(); ++i) {
    prefetch_ahead(joints, i);
    Joint* j = joints[i];
    JointState& s = *j->state_;
    if (!s.constraint) continue;
    s.feedback = btJointFeedback();
    if (!s.hinge) continue;
    auto* h = static_cast<HingeJoint*>(j);
    auto* hc = static_cast<btHingeConstraint*>(s.constraint.get());
    if (h->use_limits != s.limits_on || (h->use_limits && !(h->limits == s.limits))) {
      if (h->use_limits)
        hc->setLimit(h->limits.min * kDeg2Rad, h->limits.max * kDeg2Rad);
      else
        hc->setLimit(1, -1);  // an empty range: no limit
      s.limits_on = h->use_limits;
      s.limits = h->limits;
    }
    btRigidBody& ra = hc->getRigidBodyA();
    btRigidBody& rb = hc->getRigidBodyB();
    bool drive = false;
    if (h->use_motor) {
      // Only the motor reads the relative turning speed (springs and free hinges do not).
      const btVector3 axis = ra.getWorldTransform().getBasis() * hc->getAFrame().getBasis().getColumn(2);
      const float w_rel = (ra.getAngularVelocity() - rb.getAngularVelocity()).dot(axis);
      float target = h->motor.target_velocity * kDeg2Rad;
      float cap = std::max(0.0f, h->motor.force) * dt;
      bool coast =
          h->motor.free_spin && (target == 0 || (target > 0 && w_rel >= target) || (target < 0 && w_rel <= target));
      if (!coast && cap > 0) {
        hc->enableAngularMotor(true, target, cap);
        drive = target != w_rel;
      } else {
        hc->enableMotor(false);
      }
    } else if (h->use_spring && h->spring.spring > 0) {
      // A stiff spring with heavy damping relaxes at rate k/c; this drive lands exactly on that
      // exponential at each step, and stays stable for light limbs where an explicit spring would not.
      float k = h->spring.spring, c = h->spring.damper;
      float err = wrap_pi(h->spring.target_position * kDeg2Rad - hc->getHingeAngle());
      if (!(s.rate_k == k && s.rate_c == c && s.rate_dt == dt && s.rate_known)) {
        s.rate = c > 0 ? (1 - std::exp(-dt * k / c)) / dt : 1 / dt;
        s.rate_k = k;
        s.rate_c = c;
        s.rate_dt = dt;
        s.rate_known = true;
      }
      const float rate = s.rate;
      hc->enableAngularMotor(true, err * rate, k * kPi * dt);
      drive = std::fabs(err) > 1e-4f;
    } else {
      hc->enableMotor(false);
    }
    if (drive) {
      if (!ra.isActive()) ra.activate();
      if (!rb.isStaticObject() && !rb.isActive()) rb.activate();
    }
  }
}

void PhysicsWorldImpl::post_step() {
  // Bodies usually stand parents first already: then each pose is written as soon as it is made.
  const bool in_order = depths_in_order();
  for (size_t i = 0; i < bodies.size(); ++i) {
    prefetch_ahead(bodies, i);
    Rigidbody* b = bodies[i];
    BodyState& s = *b->state_;
    if (!s.in_world || is_still(s)) continue;
    const bool rest = settle_pose(*b);
    const bool wrote = in_order && write_pose(*b, false, 1.0f);
    // Out of order, the writes come after the loop: not counted as rest.
    count_rest(*b, rest && in_order && !wrote);
  }
  if (!in_order) write_poses(false, 1.0);
  if (carriers_epoch != rest_epoch || carriers_structure != structure_version) list_carriers();
  for (Rigidbody* b : carriers) {
    const BodyState& s = *b->state_;
    if (s.in_world && !is_still(s)) place_body_triggers(*b);
  }
}

bool PhysicsWorldImpl::settle_pose(Rigidbody& b) {
  using detail::same_bytes;
  BodyState& s = *b.state_;
  btRigidBody& rb = *s.rb;
  s.prev = s.cur;
  if (!rb.isActive() && !s.kinematic) return false;
  const bool planar = b.freeze.planar();
  Pose obj;
  bool rest = false;
  if (s.guard.holds(s, rb.getWorldTransform(), planar)) {
    // Bullet left it exactly where the last step started: the same pose, no math.
    obj = s.guard.pose;
    if (planar) rb.setWorldTransform(s.guard.out);
    rest = s.kinematic && !s.pending_move && same_bytes(s.guard.in, s.guard.out);
  } else {
    s.guard.remember_input(s, rb.getWorldTransform(), planar);
    obj = object_pose(b);
    if (planar) {
      // Keep the body on its plane and turning about z only.
      Quat turn = z_twist((obj.q * s.plane_ref.inverse()).normalized());
      obj.q = (turn * s.plane_ref).normalized();
      obj.p.z = s.plane_z;
      rb.setWorldTransform((obj * Pose{s.com, {}}).bt());
    }
    s.guard.pose = obj;
    s.guard.out = rb.getWorldTransform();
  }
  if (planar) {
    const btVector3 v = rb.getLinearVelocity(), w = rb.getAngularVelocity();
    const btVector3 v_plane(v.x(), v.y(), 0), w_plane(0, 0, w.z());
    rest = rest && same_bytes(v, v_plane) && same_bytes(w, w_plane);
    rb.setLinearVelocity(v_plane);
    rb.setAngularVelocity(w_plane);
  }
  rest = rest && same_bits(obj.p, s.prev.p) && same_bits(obj.q, s.prev.q);
  s.cur = obj;
  if (s.half_width == 0 && !s.kinematic && !s.colliders.empty()) sweep_fast_triggers(b);
  return rest;
}

void PhysicsWorldImpl::count_rest(Rigidbody& b, bool rest) {
  BodyState& s = *b.state_;
  if (!rest) {
    s.rest_steps = 0;
    return;
  }
  if (s.rest_epoch != rest_epoch) {
    s.rest_steps = 0;
    s.rest_epoch = rest_epoch;
  }
  // What may_rest looks at holds for the whole run of rest steps (a change ends the run).
  if (s.rest_steps == 0 && !may_rest(b)) return;
  if (s.rest_steps < kStillAfter) ++s.rest_steps;
}

bool PhysicsWorldImpl::may_rest(const Rigidbody& b) {
  const BodyState& s = *b.state_;
  for (const Collider* c : s.colliders)
    if (c->state_->object) return false;
  for (const Transform* t = b.transform().parent(); t; t = t->parent())
    if (t->game_object().get_component<Rigidbody>()) return false;
  // An interpolated write of two equal poses gives the same bits whatever the fraction.
  return same_bits(Vec3::lerp(s.cur.p, s.cur.p, 0.5f), s.cur.p) &&
         same_bits(Quat::slerp(s.cur.q, s.cur.q, 0.5f), s.cur.q);
}

namespace {
/// Static and kinematic solids only, within the sweeping trigger's layer mask.
struct SolidsOnly : btCollisionWorld::ClosestConvexResultCallback {
  const Rigidbody* self;
  SolidsOnly(const btVector3& from, const btVector3& to, const Rigidbody* b)
      : ClosestConvexResultCallback(from, to), self(b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!o || !o->hasContactResponse()) return false;
    const ObjRec* r = rec_of(o);
    return !r || (r->body != self && !r->dynamic);
  }
};
}  // namespace

void PhysicsWorldImpl::sweep_fast_triggers(Rigidbody& b) {
  BodyState& s = *b.state_;
  for (Collider* c : s.colliders) {
    ColliderState& cs = *c->state_;
    if (!c->is_trigger || !cs.object || cs.pieces.empty()) continue;
    const Piece& piece = cs.pieces.front();
    const float radius = plane_width(piece) * 0.5f;
    if (radius <= 0) continue;
    const Vec3 from = (s.prev * cs.sig.rel * piece.local).p, to = (s.cur * cs.sig.rel * piece.local).p;
    const Vec3 d = to - from;
    const float len = d.length();
    if (len <= 0.8f * (radius + 0.5f * thinnest_static)) return;
    btSphereShape probe(radius);
    btTransform a(btQuaternion::getIdentity(), to_bt(from)), z(btQuaternion::getIdentity(), to_bt(to));
    SolidsOnly hit(a.getOrigin(), z.getOrigin(), &b);
    if (btBroadphaseProxy* h = cs.object->getBroadphaseHandle()) {
      hit.m_collisionFilterGroup = h->m_collisionFilterGroup;
      hit.m_collisionFilterMask = h->m_collisionFilterMask;
    }
    dw->convexSweepTest(&probe, a, z, hit);
    if (!hit.hasHit()) return;
    // Half the radius past the touching point, so the trigger overlaps what it met.
    const float f = std::min(1.0f, hit.m_closestHitFraction + 0.5f * radius / len);
    s.cur.p = s.cur.p + d * (f - 1.0f);
    s.rb->setWorldTransform((s.cur * Pose{s.com, {}}).bt());
    return;
  }
}

void PhysicsWorldImpl::settle_load(JointState& s) {
  s.load_pending = false;
  btRigidBody& ra = s.constraint->getRigidBodyA();
  Vec3 f = from_bt(s.feedback.m_appliedForceBodyA);
  // Torque about the anchor rather than the centre of mass.
  Vec3 anchor = from_bt((ra.getWorldTransform() * (Pose{-s.a->state_->com, {}} * s.frame_a).bt()).getOrigin());
  Vec3 arm = anchor - from_bt(ra.getCenterOfMassPosition());
  s.force = f;
  s.torque = from_bt(s.feedback.m_appliedTorqueBodyA) - Vec3::cross(arm, f);
}

void PhysicsWorldImpl::check_joint_breaks() {
  for (size_t i = 0; i < joints.size(); ++i) {
    prefetch_ahead(joints, i);
    Joint* j = joints[i];
    JointState& s = *j->state_;
    if (!s.constraint || s.broken) continue;
    // Most joints never break: their load is only worked out if someone reads it.
    if (j->break_force == kNoLimit && j->break_torque == kNoLimit) {
      s.load_pending = true;
      continue;
    }
    settle_load(s);
    float fm = s.force.length(), tm = s.torque.length();
    if (fm > j->break_force || tm > j->break_torque) {
      s.broken = true;
      ++joint_inputs;
      PendingEvent e{PendingEvent::Kind::JointBreak, Ref<Joint>(j), fm > j->break_force ? fm : tm, {}, {}, {}, {}, {}};
      events.push_back(std::move(e));
    }
  }
}

void PhysicsWorldImpl::mark_touching_pairs() {
  entering_pairs.clear();
  if (manifold_pairs.size() < static_cast<size_t>(dispatcher.getNumManifolds()))
    manifold_pairs.resize(static_cast<size_t>(dispatcher.getNumManifolds()), 0);
  // The points of one manifold nearly always join the same two colliders: look the pair up once.
  constexpr size_t kNone = ~size_t{0};
  size_t manifold = kNone;
  const Collider* last0 = nullptr;
  const Collider* last1 = nullptr;
  size_t last = 0;
  bool gather = false;  // the pair is new this step: its points go out with its enter
  for_each_touching_point(
      [&](size_t i, const btManifoldPoint& p, const ObjRec::Child& k0, const ObjRec::Child& k1, bool trigger) {
        Collider* c0 = k0.collider;
        Collider* c1 = k1.collider;
        const bool flip = k1.id.slot < k0.id.slot;
        if (i != manifold || c0 != last0 || c1 != last1) {
          manifold = i;
          last0 = c0;
          last1 = c1;
          const PairKey key = flip ? PairKey{k1.id, k0.id} : PairKey{k0.id, k1.id};
          auto [at, fresh] = pairs.try_emplace(key, manifold_pairs[i]);
          manifold_pairs[i] = at;
          last = at;
          if (fresh) {
            PairState& made = pairs.at(at);
            made.a = made.a_now = flip ? c1 : c0;
            made.b = made.b_now = flip ? c0 : c1;
            made.trigger = trigger;
            entering_pairs.push_back(at);
          }
          PairMarks& marks = pairs.tag_at(at);
          marks.step = step_index;
          gather = marks.alive_at == PairMarks::kNeverSeen;
        }
        if (!gather) return;
        PairState& ps = pairs.at(last);
        Vec3 normal = from_bt(p.m_normalWorldOnB);  // from body 1 towards body 0
        if (flip) normal = -normal;
        ps.points.push_back({contact_position(p), normal, p.getDistance(), ps.a_now, ps.b_now});
      });
}

void PhysicsWorldImpl::collect_contacts() {
  auto velocity_of = [](Collider* c) {
    ColliderState* s = c->state_.get();
    return s && s->owner && s->owner->state_ ? s->owner->state_->pre_velocity : Vec3{};
  };
  mark_touching_pairs();

  // Enters in the order the manifolds gave them; exits for pairs no longer touching.
  std::vector<PendingEvent>& trig = trigger_events;
  std::vector<PendingEvent>& coll = collision_events;
  trig.clear();
  coll.clear();
  for (size_t entering : entering_pairs) {
    PairState& ps = pairs.at(entering);
    ps.entered = true;
    Collider* a = ps.a.get();
    Collider* b = ps.b.get();
    if (!a || !b) continue;
    PendingEvent e{ps.trigger ? PendingEvent::Kind::TriggerEnter : PendingEvent::Kind::CollisionEnter,
                   {},
                   0,
                   ps.a,
                   ps.b,
                   velocity_of(a),
                   velocity_of(b),
                   std::move(ps.points)};
    (ps.trigger ? trig : coll).push_back(std::move(e));
  }
  exits.clear();
  const uint64_t version = structure_version;
  for (size_t i = 0; i < pairs.size();) {
    PairMarks& marks = pairs.tag_at(i);
    const bool touching = marks.step == step_index;
    // Still touching, and no collider has left since both were seen live.
    if (touching && marks.alive_at == version) {
      ++i;
      continue;
    }
    PairState& ps = pairs.at(i);
    Collider* a = touching ? ps.a_now : ps.a.get();
    Collider* b = touching ? ps.b_now : ps.b.get();
    bool alive = a && b && a->state_ && b->state_ && a->state_->live && b->state_->live;
    if (alive && touching) {
      marks.alive_at = version;
      ++i;
      continue;
    }
    // Colliders that left the simulation end their contacts silently.
    if (alive && ps.entered) {
      PendingEvent e{ps.trigger ? PendingEvent::Kind::TriggerExit : PendingEvent::Kind::CollisionExit,
                     {},
                     0,
                     ps.a,
                     ps.b,
                     velocity_of(a),
                     velocity_of(b),
                     {}};
      exits.push_back({pairs.key_at(i), std::move(e)});
    }
    pairs.erase_at(i);  // the last pair takes its place
  }
  // Exits go out in pair order, whatever order the table keeps.
  std::sort(exits.begin(), exits.end(), [](const Exit& x, const Exit& y) { return x.key < y.key; });
  for (Exit& x : exits) (x.event.kind == PendingEvent::Kind::TriggerExit ? trig : coll).push_back(std::move(x.event));
  exits.clear();
  for (auto& e : trig) events.push_back(std::move(e));
  for (auto& e : coll) events.push_back(std::move(e));
  trig.clear();
  coll.clear();
}

void PhysicsWorldImpl::deliver_events() {
  auto batch = std::move(events);
  events.clear();
  for (PendingEvent& e : batch) {
    switch (e.kind) {
      case PendingEvent::Kind::JointBreak: {
        Joint* j = e.joint.get();
        if (!j) break;
        std::vector<Ref<Component>> targets;
        for (Component* c : j->game_object().get_components<Component>()) targets.emplace_back(c);
        for (auto& r : targets)
          if (Component* c = r.get()) c->on_joint_break(e.force);
        if ((j = e.joint.get())) {
          drop_constraint(*j);
          j->world().destroy(j);
        }
        break;
      }
      case PendingEvent::Kind::TriggerEnter:
      case PendingEvent::Kind::TriggerExit: {
        bool enter = e.kind == PendingEvent::Kind::TriggerEnter;
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) break;
        for_each_receiver(*a, a->attached_rigidbody(), [&](Component& c) {
          if (Collider* other = e.b.get()) enter ? c.on_trigger_enter(*other) : c.on_trigger_exit(*other);
        });
        for_each_receiver(*b, b->attached_rigidbody(), [&](Component& c) {
          if (Collider* other = e.a.get()) enter ? c.on_trigger_enter(*other) : c.on_trigger_exit(*other);
        });
        break;
      }
      case PendingEvent::Kind::CollisionEnter:
      case PendingEvent::Kind::CollisionExit: {
        bool enter = e.kind == PendingEvent::Kind::CollisionEnter;
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) break;
        std::vector<ContactPoint> seen_from_b = mirrored(e.points);
        // One flush serves both sides until a's receivers have run: no game code comes between.
        Rigidbody* body_b = b->attached_rigidbody();
        Rigidbody* body_a = owner_as_flushed(*a);
        Collision for_a = make_collision(*b, body_b, e.va, e.vb, std::move(e.points));
        Collision for_b = make_collision(*a, body_a, e.vb, e.va, std::move(seen_from_b));
        for_each_receiver(*a, body_a,
                          [&](Component& c) { enter ? c.on_collision_enter(for_a) : c.on_collision_exit(for_a); });
        for_each_receiver(*b, b->attached_rigidbody(),
                          [&](Component& c) { enter ? c.on_collision_enter(for_b) : c.on_collision_exit(for_b); });
        break;
      }
    }
  }
}

}  // namespace bc
