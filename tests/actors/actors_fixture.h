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
#include "engine/storage/pref_store.h"

class ActorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bc::app::register_all_types();
    bc::log::set_echo(false);
    bc::log::clear_errors();
    bc::resources::set_roots({BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES});
    bc::PrefStore::instance().close();
    bc::PrefStore::instance().remove_all();
    bc::random::seed(5);
    physics = world.add_system(std::make_unique<bc::PhysicsWorld>());
    bc::add_anim_systems(world);
  }
  void TearDown() override { bc::log::set_echo(true); }

  void frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) world.step_frame(dt);
  }
  /// Every error line logged since SetUp, one per line.
  static std::string error_lines() {
    std::string out;
    for (const auto& e : bc::log::errors()) out += e + "\n";
    return out;
  }

  bc::World world;
  bc::PhysicsWorld* physics = nullptr;
};
