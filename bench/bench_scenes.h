#pragma once
// Scenes shared by the benchmarks.
#include <memory>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"

namespace bc::bench {

/// A busy crash: 300 planar bodies on a floor, 200 of the joints ragdoll-like (20 chains of 11
/// parts held by pose springs) and 80 loose boxes falling among them, stepped until the first
/// contacts are made. With a RenderSystem, every body wears a sprite of its collider's shape
/// in the game's look (filled, dark outline) and a camera looks at the pile.
struct CrashScene {
  static constexpr int kChains = 20, kLinks = 11, kLoose = 80;

  std::unique_ptr<World> world = std::make_unique<World>();
  RenderSystem* render = nullptr;
  PhysicsWorld* physics = nullptr;

  /// drawing: the RenderSystem to draw with (null: physics only, no sprites); camera_size: the
  /// camera's half height in world units (22 shows the whole pile at 16:9).
  explicit CrashScene(std::unique_ptr<RenderSystem> drawing = nullptr, float camera_size = 22) {
    if (drawing) render = world->add_system(std::move(drawing));
    physics = world->add_system(std::make_unique<PhysicsWorld>());
    const bool sprites = render != nullptr;
    if (sprites) {
      GameObject* cam = world->create_object("camera");
      cam->transform().set_position({0, 5, -10});
      cam->add_component<Camera>()->orthographic_size = camera_size;
    }
    auto dress = [sprites](GameObject* o, SpriteShape shape, Vec2 size, Color c, int order) {
      if (!sprites) return;
      auto* s = o->add_component<SpriteRenderer>();
      s->shape = shape;
      s->size = size;
      s->color = c;
      s->outline_color = {0.12f, 0.12f, 0.14f, 1};
      s->outline_width = 0.025f;
      s->order_in_layer = order;
    };

    GameObject* ground = world->create_object("ground");
    ground->transform().set_position({0, -0.5f, 0});
    ground->add_component<BoxCollider>()->size = {200, 1, 1};
    dress(ground, SpriteShape::Box, {200, 1}, {0.35f, 0.55f, 0.3f, 1}, 0);
    for (int c = 0; c < kChains; ++c) {
      Rigidbody* prev = nullptr;
      for (int l = 0; l < kLinks; ++l) {
        GameObject* o = world->create_object("part");
        o->transform().set_position({static_cast<float>(c) * 4 - 40, 2 + 0.45f * static_cast<float>(l), 0});
        o->transform().set_rotation(Quat::from_z_deg(static_cast<float>(l * 7)));
        o->add_component<CapsuleCollider>()->radius = 0.08f;
        o->get_component<CapsuleCollider>()->height = 0.45f;
        dress(o, SpriteShape::Capsule, {0.16f, 0.45f}, {0.96f, 0.96f, 0.96f, 1}, 8);
        auto* rb = o->add_component<Rigidbody>();
        rb->mass = 1 + 0.2f * static_cast<float>(l % 3);
        if (prev) {
          auto* h = o->add_component<HingeJoint>();
          h->connected_body = prev;
          h->anchor = {0, -0.22f, 0};
          h->use_spring = true;
          h->spring = {1000, 100, static_cast<float>(l % 5) * 10 - 20};
          h->use_limits = l % 2 == 0;
          h->limits = {-60, 60};
          h->break_force = 1e5f;
        }
        prev = rb;
      }
    }
    for (int i = 0; i < kLoose; ++i) {
      GameObject* o = world->create_object("box");
      o->transform().set_position({static_cast<float>(i % 40) * 2 - 40, 8 + static_cast<float>(i / 40) * 2, 0});
      o->add_component<BoxCollider>()->size = {0.6f, 0.6f, 1};
      dress(o, SpriteShape::RoundedBox, {0.6f, 0.6f}, {0.8f, 0.55f, 0.25f, 1}, 4);
      o->add_component<Rigidbody>()->mass = 2;
    }
    for (int i = 0; i < 10; ++i) world->step_frame(0.02);  // everything falling, the first contacts made
  }
};

}  // namespace bc::bench
