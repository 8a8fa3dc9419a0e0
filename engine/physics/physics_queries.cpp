// Queries, collision filtering and the debug overlay.
#include <algorithm>
#include <cmath>
#include <sstream>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_internal.h"

namespace bc {
namespace {

bool in_mask(const btBroadphaseProxy* p, uint32_t mask) {
  return (static_cast<uint32_t>(p->m_collisionFilterGroup) & mask) != 0;
}

struct SphereHits : btCollisionWorld::ContactResultCallback {
  uint32_t mask;
  const btCollisionObject* probe;
  bool first_only;  // the question is only whether there is one: no work once it is found
  std::vector<Collider*> out;
  SphereHits(uint32_t m, const btCollisionObject* p, bool first = false) : mask(m), probe(p), first_only(first) {}
  [[nodiscard]] bool answered() const { return first_only && !out.empty(); }
  bool needsCollision(btBroadphaseProxy* p) const override { return !answered() && in_mask(p, mask); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (answered() || cp.getDistance() > 0) return 0;
    bool first = w0->getCollisionObject() == probe;
    const ObjRec* r = rec_of(first ? w1->getCollisionObject() : w0->getCollisionObject());
    Collider* c = r ? r->collider_at(first ? i1 : i0) : nullptr;
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    return 0;
  }
};

struct RayHits : btCollisionWorld::RayResultCallback {
  uint32_t mask;
  bool all;
  bool first_only;  // the question is only whether there is a hit: no work once one is found
  struct Hit {
    float fraction;
    Collider* collider;
    btVector3 normal;
  };
  std::vector<Hit> hits;
  RayHits(uint32_t m, bool every, bool first = false) : mask(m), all(every), first_only(first) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return !(first_only && !hits.empty()) && in_mask(p, mask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    const ObjRec* rec = rec_of(r.m_collisionObject);
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = rec ? rec->collider_at(index) : nullptr;
    if (!c) return m_closestHitFraction;
    btVector3 n =
        normal_in_world ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({r.m_hitFraction, c, n});
    if (first_only) {
      m_closestHitFraction = 0;  // Bullet tests nothing further along the ray
      m_collisionObject = r.m_collisionObject;
      return 0;
    }
    if (all) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return r.m_hitFraction;
  }
};

// The objects Bullet's broadphase offers a ray, in its order, each refused: nothing is tested.
// Its tree walk does not depend on the answers, so these are exactly the objects a full cast
// would test.
struct RayVisits : btCollisionWorld::RayResultCallback {
  uint32_t mask;
  std::vector<const btCollisionObject*>& objects;  // kept from ray to ray: no allocation per ray
  RayVisits(uint32_t m, std::vector<const btCollisionObject*>& out) : mask(m), objects(out) { objects.clear(); }
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (in_mask(p, mask)) objects.push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return m_closestHitFraction; }
};

// One convex piece of a compound under a ray, as Bullet's compound test hands it on: the
// piece's index stands for the shape part, and a hit counts only where a collider owns it.
struct PieceHit : btCollisionWorld::RayResultCallback {
  const ObjRec* rec;
  int piece;
  bool hit = false;
  PieceHit(const ObjRec* r, int i) : rec(r), piece(i) {}
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : piece;
    if (!rec || !rec->collider_at(index)) return m_closestHitFraction;
    hit = true;
    m_closestHitFraction = 0;
    return 0;
  }
};

// How a query can take an object apart as Bullet would test it: a compound (without its own tree)
// by its convex pieces, 0 to last; a convex shape on its own as a whole, -1. None for other shapes.
struct Pieces {
  int first, last;
};
std::optional<Pieces> pieces_of(const btCollisionObject& o) {
  const btCollisionShape* shape = o.getCollisionShape();
  if (shape->isConvex()) return Pieces{-1, -1};
  if (!shape->isCompound()) return std::nullopt;
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  if (compound->getDynamicAabbTree() != nullptr) return std::nullopt;  // Bullet would pick pieces by its tree
  for (int i = 0; i < compound->getNumChildShapes(); ++i)
    if (!compound->getChildShape(i)->isConvex()) return std::nullopt;
  return Pieces{0, compound->getNumChildShapes() - 1};
}

// The piece a query met last: the next query from nearly the same place most often meets it
// again, so it is tried first. Which piece answers does not change the answer, only how soon.
struct LastPiece {
  const btCollisionObject* object = nullptr;
  int piece = -2;
};

// Whether any piece of the objects passes a test that depends on that piece alone, in Bullet's
// order (with `last`, the last one found first), stopping at the first found; none when an
// object cannot be taken apart. The objects are the ones Bullet's broadphase offered, so the
// answer is Bullet's whenever each piece is tested as Bullet tests it.
template <class Test>
std::optional<bool> any_piece(const std::vector<const btCollisionObject*>& objects, LastPiece* last, Test&& test) {
  thread_local std::vector<Pieces> ranges;
  ranges.clear();
  for (const btCollisionObject* o : objects) {
    const std::optional<Pieces> r = pieces_of(*o);
    if (!r) return std::nullopt;
    ranges.push_back(*r);
  }
  const LastPiece tried = last ? *last : LastPiece{};
  const auto at = std::find(objects.begin(), objects.end(), tried.object);
  const Pieces* known = at != objects.end() ? &ranges[static_cast<size_t>(at - objects.begin())] : nullptr;
  const bool seen_before = known && tried.piece >= known->first && tried.piece <= known->last;
  if (seen_before && test(*tried.object, tried.piece)) return true;
  for (size_t k = 0; k < objects.size(); ++k)
    for (int i = ranges[k].first; i <= ranges[k].last; ++i) {
      if (seen_before && objects[k] == tried.object && i == tried.piece) continue;
      if (test(*objects[k], i)) {
        if (last) *last = {objects[k], i};
        return true;
      }
    }
  return false;
}

// The shape, place and wrapper Bullet tests a piece by: a compound's child placed by the compound's
// transform, or the whole object.
struct PlacedPiece {
  const btCollisionShape* shape;
  btTransform pre;  // the child's transform within the compound
  btTransform at;   // in the world
};
PlacedPiece place(const btCollisionObject& o, int i) {
  if (i < 0) return {o.getCollisionShape(), btTransform::getIdentity(), o.getWorldTransform()};
  const auto* compound = static_cast<const btCompoundShape*>(o.getCollisionShape());
  const btTransform placed = o.getWorldTransform();
  const btTransform pre = compound->getChildTransform(i);
  return {compound->getChildShape(i), pre, placed * pre};
}

bool piece_hit(const btTransform& from, const btTransform& to, const btCollisionObject& o, int i) {
  PieceHit result(rec_of(&o), i);
  if (i < 0) {
    const btCollisionObjectWrapper whole(nullptr, o.getCollisionShape(), &o, o.getWorldTransform(), -1, -1);
    btCollisionWorld::rayTestSingleInternal(from, to, &whole, result);
  } else {
    const PlacedPiece p = place(o, i);
    const btCollisionObjectWrapper piece(nullptr, p.shape, &o, p.at, -1, i);
    btCollisionWorld::rayTestSingleInternal(from, to, &piece, result);
  }
  return result.hit;
}

thread_local LastPiece last_piece;

// Whether a ray between two world points meets a piece of the objects, each piece tested as a
// full cast tests it before its first hit (so at the full reach): the answer is the full cast's.
std::optional<bool> ray_meets_pieces(const btVector3& from_point, const btVector3& to_point,
                                     const std::vector<const btCollisionObject*>& objects) {
  btTransform from, to;
  from.setIdentity();
  from.setOrigin(from_point);
  to.setIdentity();
  to.setOrigin(to_point);
  return any_piece(objects, &last_piece, [&](const btCollisionObject& o, int i) { return piece_hit(from, to, o, i); });
}

// --- The yes/no sphere, piece by piece ------------------------------------------------------

// The objects the world's contact query would test against a probe, in its order, each refused.
struct ContactVisits : btCollisionWorld::ContactResultCallback {
  uint32_t mask;
  std::vector<const btCollisionObject*>& objects;
  ContactVisits(uint32_t m, std::vector<const btCollisionObject*>& out) : mask(m), objects(out) { objects.clear(); }
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (in_mask(p, mask)) objects.push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
    return false;
  }
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                           int, int) override {
    return 0;
  }
};

// The contact query hands every point straight to its callback, which counts one that touches
// or overlaps (not farther than 0): this notes just that.
struct TouchResult : btManifoldResult {
  bool touched = false;
  TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
    if (!(depth > 0)) touched = true;
  }
};

struct Probe {
  const btCollisionObjectWrapper& wrap;
  btVector3 min, max;  // its box, as the compound test reads it
};

// One piece against the probe as the world's contact query tests it. A whole object: an algorithm
// of the closest-points kind, probe first, as the query runs it per object. A compound's piece:
// the compound test's box check, the piece's wrapper under the whole's, an algorithm of the
// contact kind with the piece first, and the piece's index on its side of the result.
bool piece_touches(btCollisionWorld& world, const Probe& probe, const btCollisionObject& o, int i) {
  btDispatcher* dispatcher = world.getDispatcher();
  auto run = [&](btCollisionAlgorithm* algorithm, const btCollisionObjectWrapper& a, const btCollisionObjectWrapper& b,
                 TouchResult& result) {
    if (!algorithm) return false;
    algorithm->processCollision(&a, &b, world.getDispatchInfo(), &result);
    algorithm->~btCollisionAlgorithm();
    dispatcher->freeCollisionAlgorithm(algorithm);
    return result.touched && rec_of(&o) && rec_of(&o)->collider_at(i);
  };
  const btCollisionObjectWrapper whole(nullptr, o.getCollisionShape(), &o, o.getWorldTransform(), -1, -1);
  if (i < 0) {
    TouchResult result(&probe.wrap, &whole);
    return run(dispatcher->findAlgorithm(&probe.wrap, &whole, nullptr, BT_CLOSEST_POINT_ALGORITHMS), probe.wrap, whole,
               result);
  }
  const PlacedPiece p = place(o, i);
  btVector3 lo, hi;
  p.shape->getAabb(p.at, lo, hi);
  if (!TestAabbAgainstAabb2(lo, hi, probe.min, probe.max)) return false;
  const btCollisionObjectWrapper piece(&whole, p.shape, &o, p.at, p.pre, -1, i);
  TouchResult result(&probe.wrap, &piece);
  result.setShapeIdentifiersB(-1, i);
  return run(dispatcher->findAlgorithm(&piece, &probe.wrap, nullptr, BT_CONTACT_POINT_ALGORITHMS), piece, probe.wrap,
             result);
}

// The collision objects in the layers, in the world's order. Kept per mask (a few masks are
// asked about) until an object comes or goes: only then do the array or the filter groups
// change. The queries below test these alone rather than every object of the world.
const std::vector<const btCollisionObject*>& objects_in_layers(const PhysicsWorldImpl& I, uint32_t mask) {
  struct Kept {
    uint64_t stamp = 0;
    uint32_t mask = 0;
    std::vector<const btCollisionObject*> objects;
  };
  thread_local std::array<Kept, 4> kept;
  thread_local size_t next = 0;
  for (const Kept& k : kept)
    if (k.stamp == I.objects_stamp && k.mask == mask) return k.objects;
  Kept& k = kept[next];
  next = (next + 1) % kept.size();
  k.stamp = I.objects_stamp;
  k.mask = mask;
  k.objects.clear();
  const btCollisionObjectArray& all = I.dw->getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i)
    if (const btBroadphaseProxy* proxy = all[i]->getBroadphaseHandle(); proxy && in_mask(proxy, mask))
      k.objects.push_back(all[i]);
  return k.objects;
}

// The objects in the layers whose broadphase boxes meet the box: the objects Bullet's box query
// offers. Its tree walk reaches a leaf exactly when the leaf's own box meets (every box above a
// leaf holds it), so testing each object's leaf finds the same objects without walking the nodes
// of the many objects on other layers (the rider's and the vehicle's parts around the probe).
// Only the order differs, and the answers built on it do not depend on the order.
void objects_meeting_box(const PhysicsWorldImpl& I, const btVector3& min, const btVector3& max, uint32_t mask,
                         std::vector<const btCollisionObject*>& out) {
  out.clear();
  const btDbvtVolume box = btDbvtVolume::FromMM(min, max);
  for (const btCollisionObject* o : objects_in_layers(I, mask)) {
    const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle())->leaf;
    if (leaf && Intersect(leaf->volume, box)) out.push_back(o);
  }
}

// The objects in the layers whose broadphase boxes a ray between two points crosses: the objects
// Bullet's ray query offers. Its walk prunes a node by the same slab test (the direction made unit,
// a zero part standing for a huge inverse, the reach along it), which passes a box holding any box
// that passes, so a leaf is reached exactly when its own box passes.
void objects_under_ray(const PhysicsWorldImpl& I, const btVector3& from, const btVector3& to, uint32_t mask,
                       std::vector<const btCollisionObject*>& out) {
  out.clear();
  btVector3 dir = to - from;
  dir.normalize();
  btVector3 inverse;
  unsigned int signs[3];
  for (int k = 0; k < 3; ++k) {
    inverse[k] = dir[k] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[k];
    signs[k] = inverse[k] < btScalar(0);
  }
  const btScalar reach = dir.dot(to - from);
  for (const btCollisionObject* o : objects_in_layers(I, mask)) {
    const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle())->leaf;
    if (!leaf) continue;
    const btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};  // a ray has no box of its own
    btScalar tmin = 1;
    if (btRayAabb2(from, inverse, signs, bounds, tmin, 0, reach)) out.push_back(o);
  }
}

// Whether the probe touches a piece of the objects, each piece tested as the full query tests it
// (no piece's test depends on another's). In Bullet's order: trying the last piece touched first
// was measured slower here (the probe is large and often touches several pieces or none).
std::optional<bool> probe_touches_pieces(btCollisionWorld& world, const btCollisionObject& probe,
                                         const std::vector<const btCollisionObject*>& objects) {
  const btCollisionObjectWrapper wrap(nullptr, probe.getCollisionShape(), &probe, probe.getWorldTransform(), -1, -1);
  Probe p{wrap, {}, {}};
  probe.getCollisionShape()->getAabb(probe.getWorldTransform(), p.min, p.max);
  return any_piece(objects, nullptr, [&](const btCollisionObject& o, int i) { return piece_touches(world, p, o, i); });
}

void draw_box(DebugDraw& d, const Transform& t, Vec3 c, Vec3 size, Color col) {
  Vec3 h = size * 0.5f;
  Vec3 p[4] = {{c.x - h.x, c.y - h.y, c.z},
               {c.x + h.x, c.y - h.y, c.z},
               {c.x + h.x, c.y + h.y, c.z},
               {c.x - h.x, c.y + h.y, c.z}};
  for (int i = 0; i < 4; ++i) d.line(t.transform_point(p[i]), t.transform_point(p[(i + 1) % 4]), col);
}

}  // namespace

namespace {
// A sphere as a collision object of its own, for the world's contact query.
struct SphereProbe {
  btSphereShape sphere;
  btCollisionObject object;
  SphereProbe(Vec3 centre, float radius) : sphere(std::max(radius, 1e-4f)) {
    object.setCollisionShape(&sphere);
    object.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(centre)));
  }
};

std::vector<Collider*> sphere_hits(PhysicsWorldImpl& I, Vec3 centre, float radius, uint32_t layer_mask,
                                   bool first_only) {
  I.flush();
  I.sync_poses();
  SphereProbe probe(centre, radius);
  SphereHits hits(layer_mask, &probe.object, first_only);
  I.dw->contactTest(&probe.object, hits);
  return hits.out;
}

struct RayCast {
  Vec3 dir;
  float reach = 0;
  RayHits hits;
};

std::optional<RayCast> cast_ray(PhysicsWorldImpl& I, Vec3 origin, Vec3 direction, float max_distance,
                                uint32_t layer_mask, bool first_only) {
  I.flush();
  I.sync_poses();
  Vec3 dir = direction.normalized();
  if (dir.sqr_length() == 0) return std::nullopt;
  float reach = std::isfinite(max_distance) ? std::max(max_distance, 0.0f) : 1e4f;
  Vec3 to = origin + dir * reach;
  RayCast cast{dir, reach, RayHits(layer_mask, false, first_only)};
  I.dw->rayTest(to_bt(origin), to_bt(to), cast.hits);
  return cast;
}
}  // namespace

std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3 centre, float radius, uint32_t layer_mask) {
  return sphere_hits(*impl_, centre, radius, layer_mask, false);
}

bool PhysicsWorld::overlaps_sphere(Vec3 centre, float radius, uint32_t layer_mask) {
  PhysicsWorldImpl& I = *impl_;
  I.flush();
  I.sync_poses();
  SphereProbe probe(centre, radius);
  // Bullet names the objects near the probe; their pieces are then tested one by one, so the
  // test can stop at the first piece touched (Bullet tests every piece of a compound).
  thread_local std::vector<const btCollisionObject*> near;
  if (I.dw->getBroadphase() == &I.broadphase) {
    btVector3 min, max;  // the probe's box, as the world's contact query works it out
    probe.sphere.getAabb(probe.object.getWorldTransform(), min, max);
    objects_meeting_box(I, min, max, layer_mask, near);
  } else {
    ContactVisits visits(layer_mask, near);
    I.dw->contactTest(&probe.object, visits);
  }
  if (const std::optional<bool> touched = probe_touches_pieces(*I.dw, probe.object, near)) return *touched;
  return !sphere_hits(I, centre, radius, layer_mask, true).empty();
}

std::vector<Collider*> PhysicsWorld::overlap_point(Vec2 point, uint32_t layer_mask) {
  PhysicsWorldImpl& I = *impl_;
  I.flush();
  I.sync_poses();
  // A line through the point along z finds every outline containing it, whatever its depth.
  constexpr float kReach = 1000;
  RayHits hits(layer_mask, true);
  I.dw->rayTest(btVector3(point.x, point.y, kReach), btVector3(point.x, point.y, -kReach), hits);
  std::stable_sort(hits.hits.begin(), hits.hits.end(),
                   [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
  std::vector<Collider*> out;
  for (const auto& h : hits.hits)
    if (std::find(out.begin(), out.end(), h.collider) == out.end()) out.push_back(h.collider);
  return out;
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask) {
  auto cast = cast_ray(*impl_, origin, direction, max_distance, layer_mask, false);
  if (!cast || cast->hits.hits.empty()) return std::nullopt;
  const auto& hits = cast->hits.hits;
  auto best =
      std::min_element(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
  RaycastHit h;
  h.collider = best->collider;
  // Flushed by the cast: the owner is current without asking the collider (which flushes again).
  h.rigidbody = best->collider->state_ ? best->collider->state_->owner : nullptr;
  h.distance = best->fraction * cast->reach;
  h.point = origin + cast->dir * h.distance;
  h.normal = from_bt(best->normal).normalized();
  return h;
}

bool PhysicsWorld::raycast_hits(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask) {
  PhysicsWorldImpl& I = *impl_;
  I.flush();
  I.sync_poses();
  const Vec3 dir = direction.normalized();
  if (dir.sqr_length() == 0) return false;
  const float reach = std::isfinite(max_distance) ? std::max(max_distance, 0.0f) : 1e4f;
  const btVector3 from = to_bt(origin), to = to_bt(origin + dir * reach);
  // Bullet names the objects the ray reaches in its tree; their pieces are then tested one by
  // one, so the test can stop at the first piece hit (Bullet tests every piece of a compound).
  thread_local std::vector<const btCollisionObject*> reached;
  if (I.dw->getBroadphase() == &I.broadphase) {
    objects_under_ray(I, from, to, layer_mask, reached);
  } else {
    RayVisits visits(layer_mask, reached);
    I.dw->rayTest(from, to, visits);
  }
  if (const std::optional<bool> hit = ray_meets_pieces(from, to, reached)) return *hit;
  auto cast = cast_ray(I, origin, direction, max_distance, layer_mask, true);
  return cast && !cast->hits.hits.empty();
}

namespace {
void mark_ignored(PhysicsWorldImpl& I, Collider* a, Collider* b, bool ignore) {
  auto key = a < b ? std::pair{a, b} : std::pair{b, a};
  if (ignore)
    I.ignored.insert(key);
  else
    I.ignored.erase(key);
  I.ignores_dirty = true;
}
}  // namespace

void PhysicsWorld::ignore_collision(Collider& a, Collider& b, bool ignore) {
  if (&a == &b) return;
  mark_ignored(*impl_, &a, &b, ignore);
  impl_->flush();
}

void PhysicsWorld::ignore_collisions(std::span<Collider* const> group, bool ignore) {
  bool marked = false;
  for (size_t i = 0; i < group.size(); ++i)
    for (size_t j = i + 1; j < group.size(); ++j)
      if (group[i] != group[j]) {
        mark_ignored(*impl_, group[i], group[j], ignore);
        marked = true;
      }
  if (marked) impl_->flush();
}

bool PhysicsWorld::is_ignoring(const Collider& a, const Collider& b) const {
  auto* pa = const_cast<Collider*>(&a);
  auto* pb = const_cast<Collider*>(&b);
  return impl_->ignored.count(pa < pb ? std::pair{pa, pb} : std::pair{pb, pa}) > 0;
}

void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::error("set_layer_collision: layers ", a, " and ", b, " must be within 0..31");
    return;
  }
  PhysicsWorldImpl& I = *impl_;
  auto set = [&](int x, int y) {
    if (collide)
      I.layer_masks[static_cast<size_t>(x)] |= 1u << y;
    else
      I.layer_masks[static_cast<size_t>(x)] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  // Re-insert everything so existing pairs are filtered again.
  for (Rigidbody* body : I.bodies) {
    BodyState& s = *body->state_;
    if (!s.in_world) continue;
    I.remove_object(s.rb.get(), true);
    I.add_object(s.rb.get(), s.layer, true);
    s.in_world = true;
  }
  for (Collider* c : I.colliders) {
    ColliderState& s = *c->state_;
    if (!s.object || !s.in_world) continue;
    I.remove_object(s.object.get(), false);
    I.add_object(s.object.get(), s.layer, false);
  }
}

bool PhysicsWorld::layer_collision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->layer_masks[static_cast<size_t>(a)] >> b) & 1u;
}

void PhysicsWorld::draw_debug(DebugDraw& d) {
  PhysicsWorldImpl& I = *impl_;
  const Color solid{0.2f, 1, 0.3f, 1}, trigger{1, 0.8f, 0.2f, 1}, statics{0.5f, 0.7f, 1, 1};
  const Color joint_col{1, 0.3f, 1, 1}, contact_col{1, 0.2f, 0.2f, 1};
  for (Collider* c : I.colliders) {
    ColliderState& s = *c->state_;
    if (!s.live) continue;
    Color col = c->is_trigger ? trigger : (s.owner ? solid : statics);
    const Transform& t = c->transform();
    ShapeDesc sh = c->shape();
    Vec3 scale = t.lossy_scale();
    switch (sh.kind) {
      case ShapeDesc::Kind::Box:
        draw_box(d, t, c->center, sh.size, col);
        break;
      case ShapeDesc::Kind::Sphere:
        d.circle(t.transform_point(c->center),
                 sh.radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}), col);
        break;
      case ShapeDesc::Kind::Capsule: {
        int ax = sh.direction;
        float along = ax == 0 ? scale.x : ax == 1 ? scale.y : scale.z;
        float rs = ax == 0   ? std::max(std::fabs(scale.y), std::fabs(scale.z))
                   : ax == 1 ? std::max(std::fabs(scale.x), std::fabs(scale.z))
                             : std::max(std::fabs(scale.x), std::fabs(scale.y));
        float r = sh.radius * rs;
        float half = std::max(sh.height * std::fabs(along) * 0.5f - r, 0.0f) / std::max(std::fabs(along), 1e-6f);
        Vec3 axis = ax == 0 ? Vec3{1, 0, 0} : ax == 1 ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
        Vec3 a = t.transform_point(c->center + axis * half), b = t.transform_point(c->center - axis * half);
        d.circle(a, r, col);
        d.circle(b, r, col);
        Vec3 side = Vec3::cross((b - a).normalized(), {0, 0, 1}) * r;
        d.line(a + side, b + side, col);
        d.line(a - side, b - side, col);
        break;
      }
      case ShapeDesc::Kind::Polygon:
        for (size_t i = 0; i < sh.points.size(); ++i) {
          Vec3 p = c->center + Vec3(sh.points[i]), q = c->center + Vec3(sh.points[(i + 1) % sh.points.size()]);
          d.line(t.transform_point(p), t.transform_point(q), col);
        }
        break;
    }
  }
  for (Joint* j : I.joints) {
    JointState& s = *j->state_;
    if (!s.constraint) continue;
    Vec3 anchor = j->transform().transform_point(j->anchor);
    d.circle(anchor, 0.06f, joint_col);
    d.line(anchor, s.a->transform().position(), joint_col);
    if (s.b) d.line(anchor, s.b->transform().position(), joint_col);
  }
  // The last step's points, read back from its manifolds only when someone draws them.
  size_t contacts = 0;
  I.for_each_touching_point([&](size_t, const btManifoldPoint& p, const ObjRec::Child&, const ObjRec::Child&, bool) {
    d.circle(contact_position(p), 0.04f, contact_col);
    ++contacts;
  });
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(2);
  text << "physics " << I.last_step_ms << " ms  objects " << I.dw->getNumCollisionObjects() << "  joints "
       << I.dw->getNumConstraints() << "  contacts " << contacts;
  d.text(10, 290, text.str(), Color::white());  // under the frame split lines, clear of the game's controls
}

}  // namespace bc
