// Continuous collision is switched on only where a step could carry a body through a wall. On
// every map, the smallest rider part at the highest speed runs reach (an explosion throws parts
// at up to ~135 units/s) and a gun's bullet at its muzzle speed (100 units/s, a trigger) are fired
// at the thinnest static wall and down onto the stairs: the part must stop on the near side,
// the bullet's trigger must meet what it hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/systems.h"
#include "content/map_counts.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using bc::Vec3;

constexpr float kPartSpeed = 140;       // above the fastest rider part seen in runs
constexpr float kBulletSpeed = 100;     // a gun's bullet in the steps after the shot
constexpr float kStartDistance = 6.9f;  // not a whole number of steps from the surface

/// Counts the trigger enters of its object with one collider.
class TriggerProbe : public bc::Component {
 public:
  const bc::Collider* target = nullptr;
  int hits = 0;
  void on_trigger_enter(bc::Collider& other) override {
    if (&other == target) ++hits;
  }
};

struct Target {
  std::string what;
  bc::Collider* collider = nullptr;
  Vec3 entry;      // where the line of fire meets it
  Vec3 direction;  // the line of fire, unit length
  float thickness = 0;
};

class Tunnelling : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    bc::app::register_all_types();
    bc::log::set_echo(false);
    bc::log::clear_errors();
    bc::resources::set_roots({BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES});
    physics = world.add_system(std::make_unique<bc::PhysicsWorld>());
  }
  void TearDown() override { bc::log::set_echo(true); }

  static bool is_static_solid(const bc::Collider& c) {
    return c.enabled() && c.game_object().active_in_hierarchy() && !c.is_trigger && !c.attached_rigidbody();
  }

  /// The line of fire that reaches point from outside along direction, when nothing else is in the way.
  bool line_of_fire(bc::Collider& c, Vec3 point, Vec3 direction, Target& t) {
    const Vec3 start = point - direction * kStartDistance;
    if (!physics->overlap_point(start.xy(), ~0u).empty()) return false;
    auto hit = physics->raycast(start, direction, kStartDistance * 2, ~0u);
    if (!hit || hit->collider != &c) return false;
    t.collider = &c;
    t.entry = hit->point;
    t.direction = direction;
    return true;
  }

  /// The thinnest static box, fired at across its thin side from a side that is open.
  std::optional<Target> thinnest_wall() {
    std::vector<bc::BoxCollider*> boxes;
    for (bc::BoxCollider* b : world_boxes())
      if (is_static_solid(*b)) boxes.push_back(b);
    std::sort(boxes.begin(), boxes.end(),
              [](bc::BoxCollider* a, bc::BoxCollider* b) { return thickness(*a) < thickness(*b); });
    for (bc::BoxCollider* b : boxes) {
      const bc::Transform& tr = b->transform();
      const Vec3 s = tr.lossy_scale();
      const bool thin_x = std::fabs(b->size.x * s.x) < std::fabs(b->size.y * s.y);
      const Vec3 axis = thin_x ? tr.right() : tr.up();
      const Vec3 centre = tr.transform_point(b->center);
      for (Vec3 dir : {axis * -1.0f, axis}) {
        Target t;
        t.what = "wall \"" + b->game_object().name + "\"";
        t.thickness = thickness(*b);
        if (line_of_fire(*b, centre, Vec3{dir.x, dir.y, 0}.normalized(), t)) return t;
      }
    }
    return std::nullopt;
  }

  /// Straight down onto the stairs, at the middle of their width.
  std::optional<Target> stairs() {
    bc::GameObject* o = world.find("stairs");
    if (!o) return std::nullopt;
    for (auto* p : o->get_components<bc::PolygonCollider>()) {
      if (!is_static_solid(*p) || p->points.empty()) continue;
      float lo = 1e9f, hi = -1e9f, top = -1e9f;
      for (bc::Vec2 q : p->points) {
        Vec3 w = p->transform().transform_point({q.x, q.y, 0});
        lo = std::min(lo, w.x);
        hi = std::max(hi, w.x);
        top = std::max(top, w.y);
      }
      Target t;
      t.what = "stairs";
      t.thickness = 0;
      for (float at : {0.3f, 0.5f, 0.7f}) {
        // From above the top step, straight down.
        Vec3 above{lo + (hi - lo) * at, top + 1, 0};
        auto hit = physics->raycast(above, {0, -1, 0}, 1e4f, ~0u);
        if (hit && hit->collider == p && line_of_fire(*p, hit->point, {0, -1, 0}, t)) return t;
      }
    }
    return std::nullopt;
  }

  std::vector<bc::BoxCollider*> world_boxes() {
    std::vector<bc::BoxCollider*> out;
    for (bc::GameObject* r : world.roots())
      for (bc::BoxCollider* b : r->get_components_in_children<bc::BoxCollider>()) out.push_back(b);
    return out;
  }
  static float thickness(const bc::BoxCollider& b) {
    const Vec3 s = b.transform().lossy_scale();
    return std::min(std::fabs(b.size.x * s.x), std::fabs(b.size.y * s.y));
  }

  /// The rider's thinnest part as a free body: its capsule, its mass.
  bc::Rigidbody* rider_part(Vec3 at) {
    bc::GameObject* rider =
        world.instantiate(bc::TemplateRef{"templates/riders/rider0"}, Vec3{0, -5000, 0}, bc::Quat::identity());
    bc::CapsuleCollider* thinnest = nullptr;
    for (auto* c : rider->get_components_in_children<bc::CapsuleCollider>())
      if (!c->is_trigger && (!thinnest || c->radius < thinnest->radius)) thinnest = c;
    EXPECT_NE(thinnest, nullptr);
    bc::GameObject* o = world.create_object("probe part");
    o->transform().set_position(at);
    auto* c = o->add_component<bc::CapsuleCollider>();
    c->radius = thinnest->radius * thinnest->transform().lossy_scale().x;
    c->height = thinnest->height * thinnest->transform().lossy_scale().x;
    c->direction = thinnest->direction;
    auto* b = o->add_component<bc::Rigidbody>();
    b->mass = thinnest->attached_rigidbody() ? thinnest->attached_rigidbody()->mass : 1;
    b->use_gravity = false;
    world.destroy(rider);
    return b;
  }

  /// A gun's bullet as the item template makes it (trigger and body), without its script.
  bc::Rigidbody* bullet(Vec3 at, const bc::Collider* target, TriggerProbe*& probe) {
    bc::GameObject* from =
        world.instantiate(bc::TemplateRef{"templates/items/bullet"}, Vec3{0, -5000, 0}, bc::Quat::identity());
    auto* shape = from->get_component_in_children<bc::SphereCollider>();
    EXPECT_TRUE(shape && shape->is_trigger);
    bc::GameObject* o = world.create_object("probe bullet");
    o->layer = from->layer;
    o->transform().set_position(at);
    auto* c = o->add_component<bc::SphereCollider>();
    c->radius = shape ? shape->radius : 0.16f;
    c->is_trigger = true;
    auto* b = o->add_component<bc::Rigidbody>();
    b->use_gravity = false;
    b->mass = from->get_component<bc::Rigidbody>() ? from->get_component<bc::Rigidbody>()->mass : 0.05f;
    probe = o->add_component<TriggerProbe>();
    probe->target = target;
    world.destroy(from);
    return b;
  }

  void fly(bc::Rigidbody& b, Vec3 velocity, int frames = 12) {
    for (int i = 0; i < frames; ++i) {
      b.set_velocity(velocity);  // no slowing down on the way in
      world.step_frame(0.02);
      if (b.velocity().length() < velocity.length() * 0.5f) break;  // it hit
    }
  }

  bc::World world;
  bc::PhysicsWorld* physics = nullptr;
};

TEST_P(Tunnelling, FastPartsStopAtTheThinnestWallAndTheStairsAndBulletsMeetThem) {
  const int n = GetParam();
  ASSERT_NE(world.instantiate(bc::TemplateRef{"Level/Simple Stairs" + std::to_string(n)}, Vec3{}, bc::Quat::identity()),
            nullptr);
  world.step_frame(0.02);
  std::vector<Target> targets;
  if (auto w = thinnest_wall()) targets.push_back(*w);
  if (auto s = stairs()) targets.push_back(*s);
  ASSERT_FALSE(targets.empty()) << "map " << n << " has neither an open thin wall nor stairs";
  for (const Target& t : targets) {
    const Vec3 start = t.entry - t.direction * kStartDistance;
    {
      bc::Rigidbody* part = rider_part(start);
      world.step_frame(0.02);
      fly(*part, t.direction * kPartSpeed);
      // How far past the surface it went along the line of fire; past the middle is through.
      const float depth = Vec3::dot(part->transform().position() - t.entry, t.direction);
      const float limit = t.thickness > 0 ? t.thickness * 0.5f : 0.5f;
      EXPECT_LT(depth, limit) << "map " << n << ": a rider part went through the " << t.what << " (thickness "
                              << t.thickness << ")";
      world.destroy(&part->game_object());
      world.step_frame(0.02);
    }
    {
      TriggerProbe* probe = nullptr;
      bc::Rigidbody* shot = bullet(start, t.collider, probe);
      world.step_frame(0.02);
      fly(*shot, t.direction * kBulletSpeed, 8);
      EXPECT_GE(probe->hits, 1) << "map " << n << ": a bullet passed the " << t.what << " without meeting it";
      world.destroy(&shot->game_object());
      world.step_frame(0.02);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMap, Tunnelling, ::testing::Range(0, kMapCount),
                         [](const auto& info) { return "map" + std::to_string(info.param); });

}  // namespace
