// The bomb: a hard enough contact blows it up; the blast sounds, shakes and pulses the camera
// and throws the first body it finds, then the bomb is gone. In the home scene it never blows.
#include <cmath>
#include <string>

#include "actors/StickManRigibody.h"
#include "camera/CameraShake.h"
#include "camera/scrpit_Camera.h"
#include "engine/render/virtual_camera.h"
#include "hazards/Bomb.h"
#include "hazards_fixture.h"

namespace {

// Gives a blast something to act on: a camera shake, and a zoom controller driving a lens. The
// lens is set to the size at which the start transition ends, so a pulse shows as a plain change
// from 14.
class Blast : public HazardsTest {
 protected:
  void SetUp() override {
    HazardsTest::SetUp();
    make_sound();
    shake = world.create_object("Shake")->add_component<mycamshake::CameraShake>();
    bc::GameObject* vcam = world.create_object("CM vcam1");
    lens = vcam->add_component<bc::VirtualCamera>();
    lens->orthographic_size = 14;
    zoom = world.create_object("Zoom")->add_component<scrpit_Camera>();
    zoom->cameraGame = lens;
    frames(40);  // the zoom controller's start transition (to 14) is over
  }

  // The forces and distances expected in the tests are worked out from these values: force 5000
  // fading over a radius of 5, and a trigger speed of 10.
  Bomb* make_bomb(bc::Vec3 at = {}) {
    bc::GameObject* o = world.create_object("bomb");
    o->transform().set_position(at);
    o->add_component<bc::SphereCollider>()->radius = 0.5f;
    auto* b = o->add_component<Bomb>();
    b->_triggerForce = 10;
    b->_blowForce = 5000;
    b->_blowRadius = 5;
    return b;
  }
  /// A rider part: a ball with the part component.
  bc::Rigidbody* rider_part(const std::string& name, bc::Vec3 at) {
    bc::Rigidbody* rb = ball(name, "StickMan", at);
    rb->game_object().add_component<StickManRigibody>();
    return rb;
  }

  mycamshake::CameraShake* shake = nullptr;
  bc::VirtualCamera* lens = nullptr;
  scrpit_Camera* zoom = nullptr;
};

TEST_F(Blast, ContactAtTheTriggerSpeedSetsItOffJustBelowDoesNot) {
  struct Case {
    bc::Vec3 relative;
    bool blows;
  } cases[] = {
      {{0, -10, 0}, true},      {{6, 8, 0}, true},  // magnitude exactly 10
      {{0, -9.999f, 0}, false}, {{5, 0, 0}, false}, {{0, 40, 0}, true},
  };
  for (const auto& c : cases) {
    Bomb* bomb = make_bomb();
    // The box is within the blast radius because checkBoom is set only when the blast finds a
    // body; with none in reach, even a hard contact would leave it false.
    bc::Rigidbody* box = ball("box", "boxxe", {2, 0, 0});
    frames(1);
    bc::Collision hit = touch(&box->game_object());
    // Only the length of this vector decides, so hits from above, below or aslant are treated
    // alike.
    hit.relative_velocity = c.relative;
    bomb->on_collision_enter(hit);
    EXPECT_EQ(bomb->checkBoom, c.blows) << c.relative.length();
    EXPECT_EQ(bomb->game_object().active_self(), !c.blows) << c.relative.length();
    world.destroy(&bomb->game_object());
    world.destroy(&box->game_object());
    settle();
    // Ends the kick of this case so that the next one starts with the camera at rest.
    shake->RemoveShake();
  }
}

TEST_F(Blast, ABodyFlyingIntoTheBombSetsItOff) {
  struct Case {
    float speed;
    bool blows;
  } cases[] = {{12, true}, {6, false}};
  for (const auto& c : cases) {
    Bomb* bomb = make_bomb();
    // Both balls have a radius of 0.5, so the gap is 2. At speed 6 the box could cover 3.6 in the
    // 30 frames, so the slow case does reach the bomb and is turned down for its speed alone.
    bc::Rigidbody* box = ball("box", "boxxe", {3, 0, 0});
    frames(1);
    box->set_velocity({-c.speed, 0, 0});
    frames(30);
    EXPECT_EQ(bomb->checkBoom, c.blows) << c.speed;
    EXPECT_EQ(bomb->game_object().active_self(), !c.blows) << c.speed;
    world.destroy(&bomb->game_object());
    world.destroy(&box->game_object());
    settle();
    shake->RemoveShake();
  }
}

TEST_F(Blast, BlastThrowsOnlyTheFirstBodyItFindsAndTheBombIsGone) {
  Bomb* bomb = make_bomb();
  bc::GameObject* wall = world.create_object("wall");  // no body: skipped
  wall->transform().set_position({0, -2, 0});
  wall->add_component<bc::BoxCollider>();
  bc::Rigidbody* a = rider_part("legLU", {2, 0, 0});
  bc::Rigidbody* b = rider_part("legRU", {-2, 0, 0});
  frames(1);
  // Taken before the blast, as the kick is measured from where the shake object stood.
  const bc::Vec3 shake_base = shake->transform().position();

  // The same kind of query tells which ball comes first, so the test does not depend on the order
  // in which colliders are returned. Colliders without a body, such as the wall, are passed over.
  auto found = physics->overlap_sphere({}, 5, bomb->xx);
  bc::Rigidbody* first = nullptr;
  for (bc::Collider* c : found)
    if ((first = c->game_object().get_component<bc::Rigidbody>())) break;
  ASSERT_NE(first, nullptr);
  bc::Rigidbody* other = first == a ? b : a;

  bomb->Blow();
  EXPECT_TRUE(bomb->checkBoom);
  EXPECT_FALSE(bomb->game_object().active_self());
  EXPECT_EQ(one_shots(), 1) << "the blast sound";
  EXPECT_FALSE(shake->canShake);
  EXPECT_NEAR(bc::Vec3::distance(shake->shakePos, shake_base + bc::Vec3{0, 0.5f, 0}), 0, 1e-5)
      << "a kick of 0.5 straight up";
  // The resting size of 14 plus the added 2.
  EXPECT_FLOAT_EQ(lens->orthographic_size, 16) << "the zoom pulse";
  EXPECT_FLOAT_EQ(zoom->addOthor, 2);
  // Asserted rather than expected, because the next line indexes the list.
  ASSERT_EQ(effect_count(1), 1);
  EXPECT_EQ(effects(1)[0]->transform().position(), bc::Vec3{});
  ASSERT_EQ(effect_count(5), 1) << "a rider part was hit";
  EXPECT_EQ(effects(5)[0]->transform().position(), bc::Vec3{});
  EXPECT_GE(run->scoreDame, 101);
  EXPECT_LE(run->scoreDame, 199);
  EXPECT_EQ(run->scoreInGame, run->scoreDame);

  // The blast only applies a force; the velocity appears after the next physics step.
  frames(1);
  // 5000 × (1 − 1.5 / 5) = 3500 N for one step on 1 kg, from 10 below the bomb's centre
  // toward the nearest point of the ball (1.5 to the side).
  const float side = first->position().x > 0 ? 1.0f : -1.0f;
  const bc::Vec3 dir = bc::Vec3{side * 1.5f, 10, 0}.normalized();
  // 3500 N for a step of 0.02 s on 1 kg gives a speed of 70. With the ball on the right that is
  // about 10.4 sideways and 69.2 up.
  EXPECT_NEAR(bc::Vec3::distance(first->velocity(), dir * 70), 0, 0.2);
  EXPECT_EQ(other->velocity(), bc::Vec3{}) << "only the first body found is thrown";
}

TEST_F(Blast, BlastOnAnythingButTheRiderScoresNothing) {
  Bomb* bomb = make_bomb();
  bc::Rigidbody* box = ball("box", "boxxe", {0, 3, 0});
  frames(1);
  bomb->Blow();
  EXPECT_FALSE(bomb->game_object().active_self());
  EXPECT_EQ(effect_count(1), 1);
  EXPECT_EQ(effect_count(5), 0);
  EXPECT_EQ(run->scoreDame, 0);
  EXPECT_EQ(run->scoreInGame, 0);
  // The near side of the ball is 2.5 away, and 2500 N for 0.02 s on 1 kg gives the 50 expected
  // below.
  frames(1);
  // 5000 × (1 − 2.5 / 5) = 2500 N straight up.
  EXPECT_NEAR(bc::Vec3::distance(box->velocity(), {0, 50, 0}), 0, 0.2);
}

TEST_F(Blast, BombWithNoBodyInReachStaysAndGoesOffAgain) {
  Bomb* bomb = make_bomb();
  bc::GameObject* wall = world.create_object("wall");
  wall->transform().set_position({2, 0, 0});
  wall->add_component<bc::BoxCollider>();
  // Its near side is at 8.5, well past the radius of 5, so the wall is the only thing in reach and
  // it has no body to throw.
  bc::Rigidbody* far = ball("box", "boxxe", {9, 0, 0});
  frames(1);
  bc::Collision hit = touch(wall, 20);
  bomb->on_collision_enter(hit);
  EXPECT_FALSE(bomb->checkBoom);
  EXPECT_TRUE(bomb->game_object().active_self());
  EXPECT_EQ(one_shots(), 1);
  EXPECT_FALSE(shake->canShake);
  EXPECT_FLOAT_EQ(lens->orthographic_size, 14) << "no body thrown, no pulse";
  EXPECT_EQ(effect_count(1), 0);
  // Lets the first sound and kick finish, so that the count of 1 after the second contact is a new
  // sound and not the old one.
  settle();
  frames(10);
  // canShake is false while a kick runs. Unless it is true again here, the check after the second
  // contact would prove nothing.
  ASSERT_TRUE(shake->canShake) << "the first kick is over";

  bomb->on_collision_enter(hit);
  EXPECT_EQ(one_shots(), 1) << "sounds again";
  EXPECT_FALSE(shake->canShake) << "shakes again";
  EXPECT_TRUE(bomb->game_object().active_self());
  frames(1);
  EXPECT_EQ(far->velocity(), bc::Vec3{}) << "beyond the blast radius";
}

TEST_F(Blast, BombInTheHomeSceneNeverBlows) {
  ASSERT_TRUE(world.load_scene_now("home")) << error_lines();
  ASSERT_EQ(world.scene_name(), "home");
  ASSERT_NE(make_sound(), nullptr);
  frames(1);
  ASSERT_TRUE(sound) << "the sound controller outlives the scene load";
  // Bomb and shake are looked up by name in the loaded scene; the shake made in SetUp would say
  // nothing about this one.
  auto* bomb = world.find("bomb")->get_component<Bomb>();
  auto* home_shake = world.find("Shake")->get_component<mycamshake::CameraShake>();
  bc::GameObject* wheel = world.find("wheel");
  ASSERT_NE(bomb, nullptr);
  ASSERT_NE(home_shake, nullptr);
  // Both ways in are tried, a hard contact and a direct call to Blow, so the scene rule must hold
  // for each.
  bomb->on_collision_enter(touch(wheel, 100));
  bomb->Blow();
  EXPECT_FALSE(bomb->checkBoom);
  EXPECT_TRUE(bomb->game_object().active_self());
  EXPECT_EQ(one_shots(), 0) << "no blast sound";
  EXPECT_TRUE(home_shake->canShake) << "no shake";
  // A force would show in the velocity only after a step, so the wheel is checked a frame later.
  frames(1);
  EXPECT_EQ(wheel->get_component<bc::Rigidbody>()->velocity(), bc::Vec3{});
}

}  // namespace
