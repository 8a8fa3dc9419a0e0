// Every vehicle, rider and bystander template builds in a World with physics, and the rider's
// animator has a pose for every vehicle and mount position the catalogue describes.
#include <set>

#include "actors/StickMan.h"
#include "actors/StickManRigibody.h"
#include "actors/actor_rules.h"
#include "actors/car_controll.h"
#include "actors_fixture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/sorting_layers.h"
#include "engine/anim/anim_clip.h"
#include "engine/anim/animator.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "progression/catalogue.h"

namespace {

using Templates = ActorsTest;

// The loop starts at 1, so no template is requested for vehicle 0, although the pose tests below
// do include 0.
TEST_F(Templates, EveryVehicleBuildsWithItsForcePointsWheelsAndParts) {
  for (int v = 1; v < kVehicleCount; ++v) {
    SCOPED_TRACE("vehicle " + std::to_string(v));
    // Errors are cleared on each pass so that error_lines() holds only what this vehicle caused,
    // and a failure points at the right template.
    bc::log::clear_errors();
    bc::GameObject* car = world.instantiate(bc::TemplateRef{"templates/vehicles/vehicle" + std::to_string(v)},
                                            bc::Vec3{0, 0, 0}, bc::Quat::identity());
    ASSERT_NE(car, nullptr) << error_lines();
    // A few frames run before the error check, so problems raised during start-up and the first
    // updates count as well as those from building.
    frames(3);
    EXPECT_EQ(error_lines(), "");
    auto* control = car->get_component<car_controll>();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(car_controll::instance.get(), control);
    ASSERT_FALSE(control->targetaddForce.empty());
    EXPECT_NE(control->targetaddForce[0]->get_component<bc::Rigidbody>(), nullptr);
    // The flag and the wheel list must agree, because the flag selects the wheeled behaviour:
    // launch strength and joint limits both differ with it.
    EXPECT_EQ(control->checkBanhxe, !control->banhxe.empty());
    for (const auto& wheel : control->banhxe) {
      auto* hinge = wheel->get_component<bc::HingeJoint>();
      ASSERT_NE(hinge, nullptr);
      EXPECT_TRUE(hinge->use_motor);
    }
    for (const auto& part : control->rigiCar) EXPECT_TRUE(part) << "a part body the template names";
    EXPECT_TRUE(car->compare_tag("boxxe"));
    // Only one car_controll can hold the instance slot, and a later one removes itself. The
    // vehicle must be gone, with a frame to complete the removal, before the next template is
    // built.
    world.destroy(car);
    frames(1);
  }
}

TEST_F(Templates, EveryRiderBuildsFourteenNamedJointedParts) {
  // The draw-order check below compares layer indices, so the layers need their order set before
  // any renderer is compared.
  bc::sorting_layers::set({"bg", "Default", "video", "fg"});  // as the game draws
  for (int r = 0; r < 10; ++r) {
    SCOPED_TRACE("rider " + std::to_string(r));
    bc::log::clear_errors();
    bc::GameObject* rider = world.instantiate(bc::TemplateRef{"templates/riders/rider" + std::to_string(r)},
                                              bc::Vec3{0, 0, 0}, bc::Quat::identity());
    ASSERT_NE(rider, nullptr) << error_lines();
    frames(3);
    EXPECT_EQ(error_lines(), "");
    auto parts = rider->get_components_in_children<StickManRigibody>(true);
    ASSERT_EQ(parts.size(), 14u);
    // Collecting ids in a set drops duplicates. Size 14 with smallest 1 and largest 14 then proves
    // that each id from 1 to 14 occurs exactly once.
    std::set<int> ids;
    for (auto* p : parts) {
      ids.insert(p->idchidChar);
      EXPECT_TRUE(p->game_object().compare_tag("StickMan"));
      EXPECT_NE(p->spriteBone.get(), nullptr) << p->name();
      auto* hinge = p->game_object().get_component<bc::HingeJoint>();
      // The other thirteen parts hang from a hinge, but the root has nothing to hang from, so a
      // hinge on it is an error.
      if (p->idchidChar == 1) {
        EXPECT_EQ(hinge, nullptr) << "spine1 is the root part";
      } else {
        ASSERT_NE(hinge, nullptr) << p->name();
        EXPECT_FLOAT_EQ(hinge->spring.spring, 1000);
        EXPECT_FLOAT_EQ(hinge->spring.damper, 100);
      }
    }
    // A broken bone's flash draws over the whole figure and over the hit stars around it.
    bc::GameObject* star =
        world.instantiate(bc::TemplateRef{"templates/effects/effect5"}, bc::Vec3{}, bc::Quat::identity());
    ASSERT_NE(star, nullptr);
    const bc::Renderer* fx = star->get_component<bc::Renderer>();
    ASSERT_NE(fx, nullptr);
    // Pairs compare the layer first and the order within it second: layer 3 with order 0 is above
    // layer 2 with order 500.
    auto key = [](const bc::Renderer* r) { return std::make_pair(r->sorting_layer_index(), r->order_in_layer); };
    for (auto* p : parts) {
      const bc::Renderer* bone = p->spriteBone.get();
      // The earlier check on spriteBone reports a null but lets the test go on, so this loop has
      // to step over it.
      if (!bone) continue;
      EXPECT_GT(key(bone), key(fx)) << p->name() << "'s bone under the impact effect";
      for (const bc::Renderer* r : rider->get_components_in_children<bc::Renderer>(true)) {
        // Renderers on objects named "bone" are left out: the comparison is strictly greater, and
        // a bone compared with itself would fail.
        if (r->game_object().name == "bone") continue;
        EXPECT_GT(key(bone), key(r)) << p->name() << "'s bone under " << r->game_object().name;
      }
    }
    world.destroy(star);
    EXPECT_EQ(ids.size(), 14u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 14);
    auto* figure = rider->get_component<StickMan>();
    ASSERT_NE(figure, nullptr);
    EXPECT_FALSE(figure->colorThis.empty());
    EXPECT_NE(figure->objArow.get(), nullptr);
    // Child order in the template is therefore part of its contract; putting another object ahead
    // of spine1 breaks this.
    EXPECT_EQ(rider->transform().child(0)->game_object().name, "spine1") << "the camera follows the first child";
    world.destroy(rider);
    frames(1);
  }
}

TEST_F(Templates, EveryBystanderBuilds) {
  for (const char* name : {"bystander_worker", "bystander_suit"}) {
    SCOPED_TRACE(name);
    bc::log::clear_errors();
    bc::GameObject* b = world.instantiate(bc::TemplateRef{std::string("templates/bystanders/") + name}, bc::Vec3{},
                                          bc::Quat::identity());
    ASSERT_NE(b, nullptr) << error_lines();
    frames(3);
    EXPECT_EQ(error_lines(), "");
    // The tag is checked on the first child, not on the template's root object.
    EXPECT_TRUE(b->transform().child(0)->game_object().compare_tag("StickEnemy"));
  }
}

// The mount limit is inclusive, so a vehicle whose highest mount is 3 needs four states. The
// states found are counted and must equal the number of catalogue records, so a surplus record
// fails as surely as a missing pose.
TEST_F(Templates, TheRiderHasAPoseForEveryVehicleAndMountPosition) {
  auto controller = bc::AnimController::load("anims/rider/controller");
  ASSERT_NE(controller, nullptr) << error_lines();
  auto records = loadJson::LoadJsonDA("dapan");
  // check_catalogue returns its complaints as strings; an empty list means it found none.
  EXPECT_EQ(check_catalogue(records), std::vector<std::string>{});
  int counted = 0;
  for (int v = 0; v < kVehicleCount; ++v)
    for (int p = 0; p <= kHighestMount[static_cast<size_t>(v)]; ++p) {
      // Vehicle 2 at mount 1 gives "nv_2_anim_1". The name is built from the two numbers, so
      // states in the controller must follow this pattern exactly.
      std::string state = "nv_" + std::to_string(v) + "_anim_" + std::to_string(p);
      const bc::AnimState* s = controller->find(state);
      ASSERT_NE(s, nullptr) << state;
      ASSERT_NE(s->clip, nullptr) << state;
      ++counted;
    }
  EXPECT_EQ(records.size(), static_cast<size_t>(counted)) << "a catalogue record for every vehicle and mount position";
  // This state is asked for by its literal name, independently of the loop's bounds.
  EXPECT_NE(controller->find("nv_16_anim_0"), nullptr);
}

// One rider goes through all the poses in a row, so each state is entered from the one before it.
// Errors are read once at the end and add up over all poses; the state check inside the loop tells
// which pose failed to start.
TEST_F(Templates, EveryPoseSetsUpOnItsVehicleWithoutAnErrorLine) {
  bc::GameObject* rider =
      world.instantiate(bc::TemplateRef{"templates/riders/rider0"}, bc::Vec3{}, bc::Quat::identity());
  ASSERT_NE(rider, nullptr);
  auto* anim = rider->get_component_in_children<bc::Animator>(true);
  ASSERT_NE(anim, nullptr);
  frames(1);
  for (int v = 0; v < kVehicleCount; ++v)
    for (int p = 0; p <= kHighestMount[static_cast<size_t>(v)]; ++p) {
      std::string state = "nv_" + std::to_string(v) + "_anim_" + std::to_string(p);
      anim->play(state);
      frames(1);
      EXPECT_EQ(anim->current_state(), state);
    }
  EXPECT_EQ(error_lines(), "");
}

}  // namespace
