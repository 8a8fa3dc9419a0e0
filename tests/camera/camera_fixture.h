#pragma once
// A World drawing (headless, without rasterising) through a main camera that the run camera
// "CM vcam1" drives, as in the play scene: the lens size the game writes reaches the main
// camera at each frame's drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/systems.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/virtual_camera.h"
#include "engine/storage/pref_store.h"
#include "support/game_test_env.h"

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_test::reset_environment();
    rs = world.add_system(bc::RenderSystem::create_headless(320, 180));
    ASSERT_NE(rs, nullptr);
    rs->draw_enabled = false;
    bc::GameObject* cam = world.create_object("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().set_position({0, 0, -10});
    camera = cam->add_component<bc::Camera>();
    camera->orthographic_size = 14;
    lens = world.create_object("CM vcam1")->add_component<bc::VirtualCamera>();
    lens->orthographic_size = 14;
    lens->damping = {0, 0};
  }
  void TearDown() override { bc::log::set_echo(true); }

  void frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) world.step_frame(dt);
  }
  /// The size the player sees: the main camera's, set from the lens when the frame is drawn.
  [[nodiscard]] float seen() const { return camera->orthographic_size; }
  static std::string error_lines() { return game_test::error_lines(); }

  bc::World world;
  bc::RenderSystem* rs = nullptr;
  bc::Camera* camera = nullptr;
  bc::VirtualCamera* lens = nullptr;
};
