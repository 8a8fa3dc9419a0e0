#pragma once
// A World with a headless RenderSystem (320 × 180, not rasterising), a main camera, a recorder
// and helpers to make moving sprites and a particle burst; "frame" steps one 1/50 s frame, so
// the physics steps once and the recorder takes one sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/register.h"
#include "engine/render/render_system.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/replay/replay_recorder.h"

namespace bc::test {

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_render_types();
    log::set_echo(false);
    log::clear_errors();
    sorting_layers::set({"bg", "Default", "fg"});
    rs = world.add_system(RenderSystem::create_headless(320, 180));
    ASSERT_NE(rs, nullptr);
    rs->draw_enabled = false;
    recorder = world.add_system(std::make_unique<replay::ReplayRecorder>(world));
    GameObject* cam = world.create_object("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->add_component<Camera>();
    camera->orthographic_size = 5;
    dir = std::filesystem::temp_directory_path() /
          ("bc_replay_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    log::set_echo(true);
  }

  SpriteRenderer* sprite(const std::string& name, Vec3 at, SpriteShape shape = SpriteShape::Box) {
    GameObject* o = world.create_object(name);
    o->transform().set_position(at);
    auto* s = o->add_component<SpriteRenderer>();
    s->shape = shape;
    return s;
  }
  void frame() { world.step_frame(0.02); }

  World world;
  RenderSystem* rs = nullptr;
  replay::ReplayRecorder* recorder = nullptr;
  Camera* camera = nullptr;
  std::filesystem::path dir;
};

}  // namespace bc::test
