/*
 * Gives render tests a small world that they can draw without a window and read back as colours. A
 * test adds shapes with sprite(), adjusts them through the returned pointers, steps the world with
 * frames() and then samples the result by pixel or through at(). Samples are compared with
 * near_color, and describe prints the actual colour when a check fails. A change to a sprite shows
 * up in the samples after the next frame, not at once. The log and the sorting layers are global,
 * so SetUp resets them before each test.
 */
#pragma once
// A World with a headless RenderSystem (320 × 180) and a main camera at the origin showing
// 10 units of height: 18 pixels per unit, the origin at pixel (160, 90).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/register.h"
#include "engine/render/render_system.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"

namespace bc::test {

inline constexpr Color kRed{1, 0, 0, 1};
inline constexpr Color kGreen{0, 1, 0, 1};
inline constexpr Color kBlue{0, 0, 1, 1};
inline constexpr Color kYellow{1, 1, 0, 1};
// Dark grey differs from black, so a shape drawn in black can still be told from an empty spot.
inline constexpr Color kBackground{0.1f, 0.1f, 0.1f, 1};

/// Counts the visibility and particle notifications its object receives.
class EventCounter : public Component {
 public:
  int visible = 0, invisible = 0, stopped = 0;
  void on_became_visible() override { ++visible; }
  void on_became_invisible() override { ++invisible; }
  void on_particle_system_stopped() override { ++stopped; }
};

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_render_types();
    log::set_echo(false);
    log::clear_errors();
    sorting_layers::set({"Default"});
    rs = world.add_system(RenderSystem::create_headless(320, 180));
    // If this fails, SetUp returns at once and the test body is not run, so tests may use rs and
    // camera without checking them.
    ASSERT_NE(rs, nullptr);
    GameObject* o = world.create_object("Main Camera");
    o->tag = "MainCamera";
    o->transform().set_position({0, 0, -10});
    camera = o->add_component<Camera>();
    // This is half the visible height: 5 gives 10 units over 180 pixels.
    camera->orthographic_size = 5;
    camera->background_color = kBackground;
  }
  // The echo setting is global and would stay off for other tests in the same program.
  void TearDown() override { log::set_echo(true); }

  void frames(int n = 1, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) world.step_frame(dt);
  }

  SpriteRenderer* sprite(const std::string& name, SpriteShape shape, Vec2 pos, Vec2 size, Color c) {
    GameObject* o = world.create_object(name);
    o->transform().set_position(pos);
    auto* s = o->add_component<SpriteRenderer>();
    s->shape = shape;
    s->size = size;
    s->color = c;
    return s;
  }

  /// Pixel of the last frame at a world point.
  Color at(Vec2 world_point) const {
    // The cast drops the fraction, which picks the pixel containing the point. For example, (1.75,
    // 0) maps to x = 160 + 31.5 = 191.5, so pixel 191 is read.
    Vec2 p = rs->world_to_screen(world_point);
    return rs->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  World world;
  RenderSystem* rs = nullptr;
  Camera* camera = nullptr;
};

// Alpha is not compared. The default tolerance of two 8-bit levels covers rounding of colours such
// as 0.1, which have no exact byte.
inline bool near_color(Color a, Color b, float tol = 2.0f / 255.0f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

inline std::string describe(Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
}

}  // namespace bc::test
