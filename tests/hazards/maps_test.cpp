// Every map template builds in a World with physics without an error line and carries what the
// run needs from it: the camera box, the placement spot, a start marker per vehicle and item slots with
// their holders.
#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "app/systems.h"
#include "content/map_counts.h"
#include "content/vehicle_counts.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "run/click_MainItem.h"
#include "run/scrpit_position.h"

namespace {

constexpr int kMaps = kMapCount;
// The placement view: orthographic size 25 on a 16:9 screen.
constexpr float kPlacementHalfHeight = 25.0f;
constexpr float kPlacementHalfWidth = 25.0f * 16.0f / 9.0f;

class Maps : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    bc::app::register_all_types();
    bc::log::set_echo(false);
    bc::log::clear_errors();
    bc::resources::set_roots({BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES});
    world.add_system(std::make_unique<bc::PhysicsWorld>());
  }
  void TearDown() override { bc::log::set_echo(true); }

  std::string errors() const {
    std::string all;
    for (const auto& e : bc::log::errors()) all += e + "\n";
    return all;
  }

  bc::World world;
};

TEST_P(Maps, BuildsWithEverythingTheRunNeeds) {
  const int n = GetParam();
  bc::GameObject* map =
      world.instantiate(bc::TemplateRef{"Level/Simple Stairs" + std::to_string(n)}, bc::Vec3{}, bc::Quat::identity());
  ASSERT_NE(map, nullptr) << errors();
  for (int i = 0; i < 30; ++i) world.step_frame(1.0 / 50);
  EXPECT_EQ(errors(), "");

  bc::GameObject* box = world.find("box Map");
  ASSERT_NE(box, nullptr);
  auto* shape = box->get_component<bc::PolygonCollider>();
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->points.size(), 4u);
  EXPECT_FALSE(shape->enabled()) << "the camera box takes no part in the physics";
  const bc::Vec2 lo = shape->points[0], hi = shape->points[2];
  // The placement view (size 25: 50 high, about 89 wide) fits inside the box.
  EXPECT_GE(hi.y - lo.y, 50.0f);
  EXPECT_GE(hi.x - lo.x, 90.0f);

  bc::GameObject* setup = world.find("point_setup");
  ASSERT_NE(setup, nullptr);

  auto* holder = scrpit_position::instance.get();
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->positionold.size(), static_cast<size_t>(kVehicleCount));
  for (size_t v = 0; v < holder->positionold.size(); ++v) {
    bc::GameObject* marker = holder->positionold[v].get();
    ASSERT_NE(marker, nullptr) << "vehicle " << v;
    // The run uses the markers' local positions as world positions.
    EXPECT_EQ(marker->transform().local_position(), marker->transform().position()) << "vehicle " << v;
    bc::Vec3 p = marker->transform().position();
    EXPECT_TRUE(p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y) << "vehicle " << v;
    // The launch is seen from the placement view too.
    const bc::Vec3 spot = setup->transform().position();
    EXPECT_LT(std::abs(p.x - spot.x) + 3.0f, kPlacementHalfWidth) << "vehicle " << v;
    EXPECT_LT(std::abs(p.y - spot.y) + 3.0f, kPlacementHalfHeight) << "vehicle " << v;
  }

  ASSERT_GE(holder->objClickItem.size(), 2u);
  ASSERT_EQ(holder->objClickItem.size(), holder->objItem.size());
  const bc::Vec3 spot = setup->transform().position();
  for (size_t i = 0; i < holder->objClickItem.size(); ++i) {
    bc::GameObject* slot = holder->objClickItem[i].get();
    bc::GameObject* items = holder->objItem[i].get();
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(items, nullptr);
    EXPECT_FALSE(slot->active_self()) << "slots show only in the placement view";
    ASSERT_EQ(items->transform().child_count(), kItemCount) << "holder " << i;
    // The whole ring is seen in the placement view: size 25 on a 16:9 screen, centred on
    // point_setup (44.4 by 25 either side).
    bc::Vec3 at = slot->transform().position();
    const auto* ring = slot->get_component<bc::BoxCollider>();
    ASSERT_NE(ring, nullptr) << "slot " << i;
    // a ring turned with the slope reaches out with its corners
    const float turn = slot->transform().rotation().euler_deg().z * bc::kDeg2Rad;
    const float reach = ring->size.x * 0.5f * (std::abs(std::cos(turn)) + std::abs(std::sin(turn)));
    EXPECT_LT(std::abs(at.x - spot.x) + reach, kPlacementHalfWidth) << "slot " << i;
    EXPECT_LT(std::abs(at.y - spot.y) + reach, kPlacementHalfHeight) << "slot " << i;
    slot->set_active(true);
    auto* tap = slot->get_component<click_MainItem>();
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(tap->intclick, static_cast<int>(i));
    ASSERT_NE(slot->get_component<bc::Collider>(), nullptr) << "a slot is tapped through its collider";
  }

  // Ground under the start: the rider's air probe looks on "boxTuong".
  auto* physics = world.system<bc::PhysicsWorld>();
  bc::Vec3 start = holder->positionold[0]->transform().position();
  EXPECT_FALSE(physics->overlap_sphere(start, 3, bc::layers::mask({"boxTuong"})).empty());
}

TEST_P(Maps, EveryItemVariantBuildsInEverySlot) {
  const int n = GetParam();
  ASSERT_NE(
      world.instantiate(bc::TemplateRef{"Level/Simple Stairs" + std::to_string(n)}, bc::Vec3{}, bc::Quat::identity()),
      nullptr);
  world.step_frame(1.0 / 50);
  auto* holder = scrpit_position::instance.get();
  ASSERT_NE(holder, nullptr);
  for (auto& items : holder->objItem)
    for (int k = 0; k < items->transform().child_count(); ++k)
      items->transform().child(k)->game_object().set_active(true);
  for (int i = 0; i < 100; ++i) world.step_frame(1.0 / 50);
  EXPECT_EQ(errors(), "");
}

INSTANTIATE_TEST_SUITE_P(AllMaps, Maps, ::testing::Range(0, kMaps));

}  // namespace
