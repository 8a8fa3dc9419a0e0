#include "run/run_hud.h"

#include <cmath>
#include <string>

#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "run/controll_game.h"

void pose_caption::update() {
  controll_game* run = controll_game::instance.get();
  bc::Text* t = label.get();
  if (!run || !t) return;
  const int count =
      run->intCar >= 0 && run->intCar < kVehicleCount ? run->intcarx[static_cast<size_t>(run->intCar)] + 1 : 1;
  t->text = "POSE " + std::to_string(run->PointPosition + 1) + "/" + std::to_string(count);
}

std::string height_marker::line(float height, float speed) {
  return std::to_string(static_cast<int>(std::lround(height))) + " m UP  " +
         std::to_string(static_cast<int>(std::lround(speed))) + " m/s";
}

void height_marker::update() {
  bc::Text* t = label.get();
  if (!t) return;
  controll_game* run = controll_game::instance.get();
  bc::GameObject* root = run ? run->rider_root() : nullptr;
  bc::Camera* camera = bc::Camera::main(world());
  bc::PhysicsWorld* physics = bc::PhysicsWorld::current();
  bool shown = false;
  if (controll_game::playgame && run->scoring_open() && root && camera && physics) {
    const bc::Vec3 p = root->transform().position();
    const bc::Vec3 down{0, -1, 0};
    static bc::layers::NamedMask walls_mask{"boxTuong"};
    const uint32_t walls = walls_mask.get();
    const float bottom = camera->visible_rect().min.y;
    // Only when the ground under the rider is out of the picture. Ground in the picture is found
    // by a ray that stops at its bottom edge, much cheaper than one through the whole map; the
    // long ray is cast only when the short one meets nothing.
    const bool ground_in_view = p.y > bottom && physics->raycast_hits(p, down, p.y - bottom, walls);
    auto ground = ground_in_view ? std::nullopt : physics->raycast(p, down, INFINITY, walls);
    if (ground && ground->point.y < bottom) {
      float speed = 0;
      if (auto* body = root->get_component<bc::Rigidbody>()) speed = body->velocity().length();
      t->text = line(ground->distance, speed);
      shown = true;
    }
  }
  if (t->game_object().active_self() != shown) t->game_object().set_active(shown);
}
