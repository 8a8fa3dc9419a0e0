#pragma once
// A World with physics and the game's types, for the vehicle, rider and bystander tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/systems.h"
#include "engine/anim/register.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/text.h"
#include "run/controll_game.h"
#include "support/game_test_env.h"

class ActorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_test::reset_environment();
    bc::random::seed(5);
    physics = world.add_system(std::make_unique<bc::PhysicsWorld>());
    bc::add_anim_systems(world);
  }
  void TearDown() override {
    controll_game::playgame = false;
    bc::log::set_echo(true);
  }

  /// A run controller that does not set a run up (no start), with its slots and lines.
  controll_game* make_run() {
    run = world.create_object("Run")->add_component<controll_game>();
    run->set_enabled(false);
    for (int i = 0; i < 10; ++i) run->objAll.emplace_back(world.create_object("slot" + std::to_string(i)));
    run->txtScoreingame = world.create_object("score")->add_component<bc::Text>();
    countdown = world.create_object("countdown");
    countdown->set_active(false);
    run->txtAnim = countdown;
    return run;
  }

  /// A body on an object with that name and tag.
  bc::GameObject* make_body(const std::string& name, const std::string& tag, bc::Vec3 at = {}, bool kinematic = false) {
    bc::GameObject* o = world.create_object(name);
    o->tag = tag;
    o->transform().set_position(at);
    auto* rb = o->add_component<bc::Rigidbody>();
    rb->is_kinematic = kinematic;
    rb->use_gravity = false;
    return o;
  }

  static bc::Collision hit(bc::GameObject* other, float speed) {
    bc::Collision c;
    c.game_object = other;
    c.relative_velocity = {speed, 0, 0};
    return c;
  }

  void frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) world.step_frame(dt);
  }
  /// Every error line logged since SetUp, one per line.
  static std::string error_lines() { return game_test::error_lines(); }

  bc::World world;
  bc::PhysicsWorld* physics = nullptr;
  controll_game* run = nullptr;
  bc::GameObject* countdown = nullptr;
};
