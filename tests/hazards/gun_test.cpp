// The gun and its bullet: one shot per second of scaled time along the barrel, a launch frame
// at ten times the bullet's speed, and what the bullet does with each tag it touches.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "hazards/ScrGun.h"
#include "hazards/danPlay.h"
#include "hazards_fixture.h"

namespace {

const bc::TemplateRef kBullet{"templates/items/bullet"};

class Gun : public HazardsTest {
 protected:
  /// A gun at the origin turned by `turn_deg`, its tail 1 behind and its muzzle 1 ahead.
  ScrGun* make_gun(float turn_deg = 0) {
    bc::GameObject* o = world.create_object("gun");
    o->transform().set_rotation(bc::Quat::from_z_deg(turn_deg));
    bc::GameObject* muzzle = world.create_object("muzzle", &o->transform());
    muzzle->transform().set_local_position({1, 0, 0});
    bc::GameObject* tail = world.create_object("tail", &o->transform());
    tail->transform().set_local_position({-1, 0, 0});
    auto* gun = o->add_component<ScrGun>();
    gun->danPow1 = kBullet;
    gun->pointShot = muzzle;
    gun->duoisung = tail;
    return gun;
  }

  /// Frames (1-based) in which the gun fired, over n frames of dt.
  std::vector<int> shot_frames(ScrGun* gun, int n, double dt) {
    std::vector<int> out;
    for (int i = 1; i <= n; ++i) {
      frames(1, dt);
      // A shot sets the clock back to 0 in the frame it is fired.
      if (gun->timeRun == 0 && gun->boxOBJ) out.push_back(i);
    }
    return out;
  }

  /// A pooled bullet at `at`, not yet fired.
  danPlay* bullet(bc::Vec3 at = {}) {
    bc::GameObject* o = PoolsControll::GetObjectPool(kBullet);
    o->transform().set_position(at);
    return o->get_component<danPlay>();
  }
};

TEST_F(Gun, FirstShotAtOneSecondOfScaledTimeThenEverySecond) {
  // 60 and 50 frames a second do not add up to whole seconds in floats; the gun must not
  // lose a frame to that.
  struct Case {
    double dt;
    float time_scale;
    int frames_per_shot;
  } cases[] = {
      {1.0 / 64, 1, 64}, {1.0 / 60, 1, 60},     {1.0 / 50, 1, 50},
      {1.0 / 30, 1, 30}, {1.0 / 60, 0.3f, 200},  // slow motion: a shot every 3.33 s of real time
  };
  for (const auto& c : cases) {
    world.set_time_scale(c.time_scale);
    ScrGun* gun = make_gun();
    std::vector<int> shots = shot_frames(gun, 3 * c.frames_per_shot, c.dt);
    EXPECT_EQ(shots, (std::vector<int>{c.frames_per_shot, 2 * c.frames_per_shot, 3 * c.frames_per_shot}))
        << "frame time " << c.dt << ", time scale " << c.time_scale;
    EXPECT_FLOAT_EQ(gun->timeShot, 1.0f);
    world.destroy(&gun->game_object());
  }
  EXPECT_EQ(error_lines(), "");
}

TEST_F(Gun, NothingFiresWhileTimeStandsStill) {
  world.set_time_scale(0);
  ScrGun* gun = make_gun();
  EXPECT_TRUE(shot_frames(gun, 200, 1.0 / 60).empty());
  EXPECT_FLOAT_EQ(gun->timeRun, 0);
}

TEST_F(Gun, ShotLeavesTheMuzzleAlongTheBarrelAtTenTimesItsSpeedForOneFrame) {
  ScrGun* gun = make_gun(30);
  gun->bullets_ahead = 1;  // one bullet made ahead, so the repooled shot is the next one served
  const bc::Vec3 along{std::cos(30 * bc::kDeg2Rad), std::sin(30 * bc::kDeg2Rad), 0};
  std::vector<int> shots = shot_frames(gun, 50, 0.02);
  ASSERT_EQ(shots, std::vector<int>{50});
  bc::GameObject* shot = gun->boxOBJ.get();
  ASSERT_NE(shot, nullptr);
  auto* d = shot->get_component<danPlay>();
  auto* body = shot->get_component<bc::Rigidbody>();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(d->speed, 10);
  EXPECT_NEAR(bc::Vec3::distance(d->vel, along), 0, 1e-5);
  EXPECT_NEAR(bc::Vec3::distance(shot->transform().up(), along), 0, 1e-5) << "its up axis runs along the barrel";
  EXPECT_NEAR(bc::Vec3::distance(shot->transform().forward(), bc::Vec3::forward()), 0, 1e-5);
  EXPECT_NEAR(bc::Vec3::distance(body->position(), along), 0, 1e-5) << "placed on the muzzle";
  EXPECT_NEAR(bc::Vec3::distance(body->velocity(), along * 100), 0, 1e-3);

  // Next frame: one step at 100 (2 m), then the bullet settles at its speed of 10.
  frames(1, 0.02);
  EXPECT_NEAR(bc::Vec3::distance(body->position(), along * 3), 0, 1e-4);
  EXPECT_NEAR(bc::Vec3::distance(body->velocity(), along * 10), 0, 1e-4);
  frames(1, 0.02);
  EXPECT_NEAR(bc::Vec3::distance(body->position(), along * 3.2f), 0, 1e-4);

  // The next shot reuses the pooled bullet, which now runs its frame after the gun's in the
  // same frame: the launch speed must still last until the next physics step.
  PoolsControll::Repool(shot);
  ASSERT_EQ(shot_frames(gun, 48, 0.02), std::vector<int>{48});
  ASSERT_EQ(gun->boxOBJ.get(), shot);
  EXPECT_NEAR(bc::Vec3::distance(body->velocity(), along * 100), 0, 1e-3);
  frames(1, 0.02);
  EXPECT_NEAR(bc::Vec3::distance(body->position(), along * 3), 0, 1e-4);
  EXPECT_NEAR(bc::Vec3::distance(body->velocity(), along * 10), 0, 1e-4);
}

TEST_F(Gun, BulletFiredByHandFliesAtOneHundredThenTen) {
  danPlay* d = bullet();
  ASSERT_NE(d, nullptr);
  frames(1);
  d->setVel({3, 4, 0});  // any length: only the direction counts
  auto* body = d->game_object().get_component<bc::Rigidbody>();
  EXPECT_EQ(d->vel, (bc::Vec3{0.6f, 0.8f, 0}));
  EXPECT_NEAR(bc::Vec3::distance(body->velocity(), {60, 80, 0}), 0, 1e-3);
  frames(1);
  EXPECT_NEAR(bc::Vec3::distance(body->position(), {1.2f, 1.6f, 0}), 0, 1e-4);
  EXPECT_NEAR(bc::Vec3::distance(body->velocity(), {6, 8, 0}), 0, 1e-4);
  frames(10);
  EXPECT_NEAR(bc::Vec3::distance(body->position(), {2.4f, 3.2f, 0}), 0, 1e-3);
}

TEST_F(Gun, BulletInFlightIsBackAtItsSpeedAfterEveryFrame) {
  danPlay* d = bullet();
  frames(1);
  d->setVel({1, 0, 0});
  auto* body = d->game_object().get_component<bc::Rigidbody>();
  body->use_gravity = true;  // every step pulls it off its speed
  frames(1);
  const bc::Vec3 flying{10, 0, 0};
  // Frames of 1/60 s: most take a physics step, some take none.
  uint64_t steps = world.physics_steps();
  int stepped = 0, still = 0;
  for (int i = 0; i < 30; ++i) {
    frames(1, 1.0 / 60);
    (world.physics_steps() == steps ? still : stepped) += 1;
    steps = world.physics_steps();
    EXPECT_NEAR(bc::Vec3::distance(body->velocity(), flying), 0, 1e-5) << "frame " << i;
  }
  EXPECT_GT(stepped, 0);
  EXPECT_GT(still, 0);
  // Held and let go in frames too short for a step.
  controll_game::check_stop = true;
  frames(1, 0.001);
  EXPECT_EQ(world.physics_steps(), steps);
  EXPECT_EQ(body->velocity(), bc::Vec3{});
  controll_game::check_stop = false;
  frames(1, 0.001);
  EXPECT_NEAR(bc::Vec3::distance(body->velocity(), flying), 0, 1e-5);
}

TEST_F(Gun, HeldBulletDoesNotLaunchAndStandsStill) {
  danPlay* d = bullet();
  frames(1);
  controll_game::check_stop = true;
  d->setVel({1, 0, 0});
  EXPECT_EQ(d->vel, bc::Vec3{});
  frames(5);
  EXPECT_EQ(d->game_object().get_component<bc::Rigidbody>()->velocity(), bc::Vec3{});
}

TEST_F(Gun, BulletReactsToTheTagItTouches) {
  make_sound();
  struct Case {
    std::string tag;
    int idDan;
    bool body;  // the thing hit has a rigid body
    bool back_in_pool;
    bool sound;
    int burst;   // effects of entry 1
    int impact;  // effects of entry 5
    bool draws_damage;
  } cases[] = {
      {"StickMan", 1, true, true, true, 1, 1, true},    {"StickMan", 2, true, true, true, 1, 1, true},
      {"StickMan", 0, true, true, true, 1, 1, false},  // scores the last damage only
      {"StickMan", 3, false, true, true, 1, 1, false},  {"boxxe", 1, true, true, true, 1, 0, false},
      {"boxbg", 1, false, true, false, 0, 0, false},    {"item2", 1, false, false, false, 0, 0, false},
      {"Untagged", 1, true, false, false, 0, 0, false},
  };
  for (const auto& c : cases) {
    const std::string label = c.tag + " hit by kind " + std::to_string(c.idDan);
    bc::GameObject* target = world.create_object("target");
    target->tag = c.tag;
    target->transform().set_position({3, 0, 0});
    target->add_component<bc::BoxCollider>();
    if (c.body) target->add_component<bc::Rigidbody>()->use_gravity = false;
    settle();
    run->scoreBone = 37;  // the last damage drawn elsewhere
    const int dame = run->scoreDame, in_game = run->scoreInGame;
    const int shots = one_shots(), bursts = effect_count(1), impacts = effect_count(5);
    // Fired as the gun does: straight from the pool, with no frame in between.
    danPlay* d = bullet();
    d->idDan = c.idDan;
    d->setVel({1, 0, 0});
    bc::GameObject& shot = d->game_object();
    frames(10);  // 2 m in the first step, then 0.2 m a step: it reaches the box (from x = 2.5) in the third

    EXPECT_EQ(!shot.active_self(), c.back_in_pool) << label;
    EXPECT_EQ(one_shots() - shots, c.sound ? 1 : 0) << label;
    EXPECT_EQ(effect_count(1) - bursts, c.burst) << label;
    EXPECT_EQ(effect_count(5) - impacts, c.impact) << label;
    if (c.burst > 0 && effect_count(1) > 0) {
      // Where the bullet was when the overlap with the box (from x = 2.5) was reported: a step
      // or two before its centre gets there, as its radius reaches the box first.
      const bc::Vec3 at = effects(1).back()->transform().position();
      EXPECT_GT(at.x, 1.9f) << label << ": at the bullet";
      EXPECT_LT(at.x, 2.9f) << label << ": at the bullet";
      EXPECT_NEAR(at.y, 0, 1e-4) << label;
    }
    if (c.draws_damage) {
      EXPECT_GE(run->scoreDame - dame, 101) << label;
      EXPECT_LE(run->scoreDame - dame, 199) << label;
      EXPECT_EQ(run->scoreInGame - in_game, run->scoreDame - dame) << label;
    } else if (c.tag == "StickMan") {
      EXPECT_EQ(run->scoreDame, dame) << label;
      EXPECT_EQ(run->scoreInGame - in_game, 37) << label;
    } else {
      EXPECT_EQ(run->scoreDame, dame) << label;
      EXPECT_EQ(run->scoreInGame, in_game) << label;
    }
    if (!c.back_in_pool) {
      EXPECT_GT(shot.get_component<bc::Rigidbody>()->position().x, 3.5f) << label << ": flies on through";
      PoolsControll::Repool(&shot);
    }
    world.destroy(target);
  }
  EXPECT_EQ(error_lines(), "");
}

TEST_F(Gun, BulletLeavingTheScreenGoesBackToItsPool) {
  bc::RenderSystem* rs = world.add_system(bc::RenderSystem::create_headless(320, 180));
  ASSERT_NE(rs, nullptr);
  rs->draw_enabled = false;
  rs->set_sorting_layers({"bg", "Default", "video", "fg"});
  bc::GameObject* cam = world.create_object("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().set_position({0, 0, -10});
  cam->add_component<bc::Camera>()->orthographic_size = 5;  // about 8.9 either side

  danPlay* d = bullet();
  frames(1);
  d->setVel({1, 0, 0});
  bc::GameObject& shot = d->game_object();
  frames(20);  // at x = 2 + 19 × 0.2 = 5.8
  EXPECT_TRUE(shot.active_self());
  int left_at = 0;
  for (int i = 1; i <= 100 && shot.active_self(); ++i) {
    frames(1);
    left_at = i;
  }
  EXPECT_FALSE(shot.active_self());
  EXPECT_GT(left_at, 10) << "only once it is off the screen";
  EXPECT_LT(left_at, 30);
  EXPECT_EQ(PoolsControll::GetObjectPool(kBullet), &shot) << "the pool hands it out again";
}

}  // namespace
