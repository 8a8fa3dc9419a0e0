#pragma once
// A World with a PhysicsWorld, helpers for boxes and a floor, stepped one fixed step per frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/physics/rigidbody.h"

namespace bc::test {

/// Records the physics events its object receives.
class EventLog : public Component {
 public:
  std::vector<Collision> enters, exits;
  std::vector<Collider*> trigger_enters, trigger_exits;
  std::vector<float> breaks;
  std::vector<std::string> order;
  void on_collision_enter(const Collision& c) override {
    enters.push_back(c);
    order.push_back("enter");
  }
  void on_collision_exit(const Collision& c) override {
    exits.push_back(c);
    order.push_back("exit");
  }
  void on_trigger_enter(Collider& c) override {
    trigger_enters.push_back(&c);
    order.push_back("trigger_enter");
  }
  void on_trigger_exit(Collider& c) override {
    trigger_exits.push_back(&c);
    order.push_back("trigger_exit");
  }
  void on_joint_break(float f) override {
    breaks.push_back(f);
    order.push_back("break");
  }
};

/// A unit box body without gravity in a World of a test's own (for tests that need fresh Worlds).
inline Rigidbody* floating_box(World& w, const char* name, Vec3 p) {
  GameObject* o = w.create_object(name);
  o->transform().set_position(p);
  o->add_component<BoxCollider>();
  auto* rb = o->add_component<Rigidbody>();
  rb->use_gravity = false;
  return rb;
}

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;

  void SetUp() override {
    register_physics_types();
    log::set_echo(false);
    log::clear_errors();
    physics = world.add_system(std::make_unique<PhysicsWorld>());
  }
  void TearDown() override { log::set_echo(true); }

  /// A dynamic box (or kinematic/static as set after).
  Rigidbody* box(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}, float mass = 1, bool gravity = true) {
    GameObject* o = world.create_object(name);
    o->transform().set_position(pos);
    o->add_component<BoxCollider>()->size = size;
    auto* rb = o->add_component<Rigidbody>();
    rb->mass = mass;
    rb->use_gravity = gravity;
    return rb;
  }
  /// A static slab 100 m wide whose top face is at y = top.
  BoxCollider* floor(float top = 0, const std::string& name = "floor") {
    GameObject* o = world.create_object(name);
    o->transform().set_position({0, top - 0.5f, 0});
    auto* c = o->add_component<BoxCollider>();
    c->size = {100, 1, 1};
    return c;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step_frame(kDt);
  }

  World world;
  PhysicsWorld* physics = nullptr;
};

}  // namespace bc::test
