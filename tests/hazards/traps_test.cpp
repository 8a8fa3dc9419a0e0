// The passive hazards: travelling and turning traps, the saw, the bouncer, and the two effect
// helpers (pooled effects that recycle themselves, the "video" drawing layer).
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "hazards/SCrpit_bongnay.h"
#include "hazards/Scrsaw.h"
#include "hazards/layer_no_particle.h"
#include "hazards/trapControll.h"
#include "hazards_fixture.h"

namespace {

/// Signed angle in (−180, 180] from an angle read back in [0, 360).
float signed_deg(float deg) {
  // The remainder keeps the sign of its input and lies strictly between −360 and 360, so a single
  // correction either way is enough: 320 becomes −40, and −180 becomes 180, because the lower
  // bound is excluded.
  float a = std::fmod(deg, 360.0f);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

// Builds traps piece by piece rather than from a template, so a test decides whether there is a
// path, how many waypoints it has and which settings the trap starts with.
class Traps : public HazardsTest {
 protected:
  /// A trap at `at` with its moving part "deadbox" on the trap's origin and one child of
  /// "movingPos" per waypoint (local to the trap).
  trapControll* make_trap(TrapType type, float speed, bool rightToLeft, const std::vector<bc::Vec3>& waypoints,
                          bc::Vec3 at = {10, 1, 0}, bool with_path = true) {
    // The children are made before the component is added. The settings are written after it,
    // which works because the trap applies its defaults and reads its waypoints only once frames
    // run.
    bc::GameObject* root = world.create_object("trap");
    root->transform().set_position(at);
    world.create_object("deadbox", &root->transform());
    // Two different empty cases come from here: with_path false leaves out "movingPos" altogether,
    // while an empty waypoint list creates it without children.
    if (with_path) {
      bc::GameObject* path = world.create_object("movingPos", &root->transform());
      for (size_t i = 0; i < waypoints.size(); ++i)
        world.create_object("p" + std::to_string(i), &path->transform())->transform().set_local_position(waypoints[i]);
    }
    auto* trap = root->add_component<trapControll>();
    trap->trapType = type;
    trap->speed = speed;
    trap->rightToLeft = rightToLeft;
    return trap;
  }
  // Looks the moving part up by name and dereferences the result unchecked, so it is meant for
  // traps from make_trap, which always have a "deadbox".
  static bc::Transform& part(trapControll* trap) { return *trap->transform().find("deadbox"); }
};

// 1/32 s frames: a moving trap's default 5 units/s is 0.15625 per frame, exact in binary, so
// the frame a waypoint is reached is exact too.
constexpr double kTrapFrame = 1.0 / 32;

TEST_F(Traps, MovingTrapWithoutWaypointsNeverMoves) {
  trapControll* empty_path = make_trap(TrapType::moving, 0, false, {});
  trapControll* no_path = make_trap(TrapType::moving, 0, false, {}, {-10, 1, 0}, false);
  frames(50, kTrapFrame);
  EXPECT_EQ(error_lines(), "");
  // The speed was given as 0, so 5 shows that the default was filled in; the trap stood still for
  // want of a waypoint, not of speed.
  EXPECT_FLOAT_EQ(empty_path->speed, 5.0f) << "a moving trap's default speed";
  EXPECT_TRUE(empty_path->lstPosMoving.empty());
  EXPECT_EQ(part(empty_path).position(), (bc::Vec3{10, 1, 0}));
  EXPECT_EQ(empty_path->indexMoving, 0);
  EXPECT_TRUE(no_path->lstPosMoving.empty());
  EXPECT_EQ(part(no_path).position(), (bc::Vec3{-10, 1, 0}));
}

TEST_F(Traps, MovingTrapWithOneWaypointGoesThereAndStays) {
  trapControll* trap = make_trap(TrapType::moving, 0, false, {{2.5f, 0, 0}});
  frames(15, kTrapFrame);
  // After 15 frames the part has gone 2.34375 and is at x 12.34375, one frame short of the
  // waypoint at 12.5. The checks on either side of frame 16 pin down the arrival.
  EXPECT_FLOAT_EQ(part(trap).position().x, 10 + 15 * 0.15625f) << "5 units per second";
  frames(1, kTrapFrame);
  EXPECT_EQ(part(trap).position(), (bc::Vec3{12.5f, 1, 0})) << "reached after 16 frames, without overshoot";
  EXPECT_EQ(trap->indexMoving, 0) << "after the last waypoint comes the first, which is the same one";
  frames(100, kTrapFrame);
  EXPECT_EQ(part(trap).position(), (bc::Vec3{12.5f, 1, 0}));
}

TEST_F(Traps, MovingTrapLoopsThroughItsWaypointsInChildOrder) {
  // A rectangle walked corner to corner: 2.5 up, 1.25 right, 2.5 down, 1.25 left (home).
  trapControll* trap =
      make_trap(TrapType::moving, 0, false, {{0, 2.5f, 0}, {1.25f, 2.5f, 0}, {1.25f, 0, 0}, {0, 0, 0}});
  // One frame lets the trap start and fill lstPosMoving. It is also the first frame of travel, so
  // the walk below has to count it.
  frames(1, kTrapFrame);
  ASSERT_EQ(trap->lstPosMoving.size(), 4u);
  EXPECT_EQ(trap->lstPosMoving[1], (bc::Vec3{11.25f, 3.5f, 0})) << "waypoints are kept in world coordinates";
  // next is the waypoint being headed for once that frame is over. A side of 2.5 takes 16 frames
  // and one of 1.25 takes 8, so a lap is 48: frame 16 reaches the first corner and turns to
  // waypoint 1, frame 48 is home with 0 next, and frame 96 ends the second lap.
  struct Checkpoint {
    int frame;
    bc::Vec3 at;
    int next;
  } checkpoints[] = {
      {8, {10, 2.25f, 0}, 0}, {16, {10, 3.5f, 0}, 1}, {24, {11.25f, 3.5f, 0}, 2}, {40, {11.25f, 1, 0}, 3},
      {48, {10, 1, 0}, 0},    {64, {10, 3.5f, 0}, 1}, {96, {10, 1, 0}, 0},
  };
  // Checkpoint frames are counted from the trap's creation, so each pass runs only the difference:
  // 7 frames to reach frame 8, then 8 more to reach 16.
  int done = 1;
  for (const auto& c : checkpoints) {
    frames(c.frame - done, kTrapFrame);
    done = c.frame;
    EXPECT_EQ(part(trap).position(), c.at) << "frame " << c.frame;
    EXPECT_EQ(trap->indexMoving, c.next) << "frame " << c.frame;
  }
}

TEST_F(Traps, TemplateSpeedOfAMovingTrapIsUnitsPerSecond) {
  // The waypoint is 10 away and 32 frames make exactly one second, so the trap is still on its way
  // when measured and the distance covered equals its speed.
  trapControll* trap = make_trap(TrapType::moving, 2.5f, false, {{0, 10, 0}});
  frames(32, kTrapFrame);
  EXPECT_FLOAT_EQ(trap->speed, 2.5f);
  EXPECT_FLOAT_EQ(part(trap).position().y, 1 + 2.5f);
}

TEST_F(Traps, TurningTrapsTurnDegreesPerFrameWhateverTheFrameTime) {
  // A speed of 0 becomes 1 for a rotating trap but stays 0 for a standing one, which therefore
  // never turns. rightToLeft changes only the sign in dir; speed itself stays positive.
  struct Case {
    TrapType type;
    float speed;
    bool rightToLeft;
    float speed_after_start;
    int dir;
    float per_frame;
  } cases[] = {
      {TrapType::rotate, 0, false, 1, 1, 1}, {TrapType::rotate, 0, true, 1, -1, -1},
      {TrapType::rotate, 3, false, 3, 1, 3}, {TrapType::rotate, 2, true, 2, -1, -2},
      {TrapType::stand, 0, false, 0, 1, 0},  {TrapType::stand, 0, true, 0, -1, 0},
  };
  for (const auto& c : cases) {
    trapControll* trap = make_trap(c.type, c.speed, c.rightToLeft, {{0, 5, 0}});
    // Equal numbers of short and long frames: a turn scaled by time would follow the 0.7 s that
    // pass, not the 20 frames. At speed 2 right to left the total is −40, which signed_deg
    // recovers if it is read back as 320.
    frames(10, 0.02);
    frames(10, 0.05);
    const std::string label = "type " + std::to_string(static_cast<int>(c.type)) + " speed " + std::to_string(c.speed) +
                              (c.rightToLeft ? " right to left" : "");
    EXPECT_FLOAT_EQ(trap->speed, c.speed_after_start) << label;
    EXPECT_EQ(trap->dir, c.dir) << label;
    EXPECT_NEAR(signed_deg(part(trap).local_euler_angles().z), 20 * c.per_frame, 1e-3) << label;
    EXPECT_EQ(part(trap).position(), (bc::Vec3{10, 1, 0})) << label << ": only moving traps travel";
    world.destroy(&trap->game_object());
  }
}

TEST_F(Traps, SawTurnsItsSpeedInDegreesPerFrameUnlessHeld) {
  auto* saw = world.create_object("saw")->add_component<Scrsaw>();
  saw->speed = 7;
  frames(5, 0.02);
  frames(5, 0.04);
  EXPECT_NEAR(signed_deg(saw->transform().local_euler_angles().z), 70, 1e-3);
  // The flag is static and so outlives this world; the fixture's TearDown clears it again for the
  // next test.
  controll_game::check_stop = true;
  frames(5);
  EXPECT_NEAR(signed_deg(saw->transform().local_euler_angles().z), 70, 1e-3) << "the hold flag stops the saw";
}

TEST_F(Traps, SawPushesSoundsAndScoresEveryContactWithoutCooldown) {
  make_sound();
  auto* saw = world.create_object("saw")->add_component<Scrsaw>();
  bc::Rigidbody* leg = ball("legLL", "StickMan", {3, 0, 0});
  frames(1);
  ASSERT_EQ(one_shots(), 0);

  // The contact is handed straight to the handler, so one call is exactly one contact. No frame
  // runs before the second call, so any cooldown measured in time would swallow it.
  saw->on_collision_enter(touch(&leg->game_object()));
  const int first = run->scoreDame;
  EXPECT_GE(first, 101);
  EXPECT_LE(first, 199);
  EXPECT_EQ(run->scoreBone, first);
  saw->on_collision_enter(touch(&leg->game_object()));
  EXPECT_GE(run->scoreDame - first, 101) << "a second contact at once scores again";
  EXPECT_LE(run->scoreDame - first, 199);
  // scoreDame adds up over contacts while scoreBone holds just the latest one, so the increase
  // since the first contact must equal it.
  EXPECT_EQ(run->scoreDame - first, run->scoreBone);
  EXPECT_EQ(one_shots(), 2) << "each contact plays the saw sound";
  ASSERT_EQ(effect_count(0), 2) << "sparks on the rider, one per contact";
  for (bc::GameObject* fx : effects(0)) EXPECT_EQ(fx->transform().position(), (bc::Vec3{3, 0, 0}));
  EXPECT_EQ(effect_count(3), 0);

  // Each push: 4000 × (1 − 2.5 / 10) = 3000 N for one 0.02 s step on 1 kg; both act in that step.
  frames(1);
  // The 2.5 in the push is the distance from the saw at the origin to the ball's near surface: 3
  // minus the radius 0.5. Each push adds 3000 × 0.02 / 1 = 60 units/s, and forces given between
  // frames add up until the next step.
  EXPECT_NEAR(leg->velocity().x, 2 * 60.0f, 0.05);
  EXPECT_NEAR(leg->velocity().y, 0, 1e-3);
}

TEST_F(Traps, SawOnAnythingButTheRiderSparksLightlyAndScoresNothing) {
  make_sound();
  auto* saw = world.create_object("saw")->add_component<Scrsaw>();
  struct Case {
    std::string tag;
    bool body;
    int effect;
    bool scores;
  } cases[] = {
      {"boxxe", true, 3, false},
      {"StickEnemy", true, 3, false},
      {"boxbg", false, 3, false},
      {"StickMan", false, 0, true},  // a part without a body cannot be pushed, but it still scores
  };
  for (const auto& c : cases) {
    bc::GameObject* o = world.create_object("thing");
    o->tag = c.tag;
    o->transform().set_position({0, 4, 0});
    o->add_component<bc::SphereCollider>();
    if (c.body) o->add_component<bc::Rigidbody>()->use_gravity = false;
    frames(1);
    // Effects and sounds of earlier cases may still be running, so the checks compare with counts
    // taken just before the contact. No frame runs in between, so nothing can expire and spoil the
    // difference.
    const int before = run->scoreDame;
    const int fx_before = effect_count(c.effect);
    const int shots_before = one_shots();
    saw->on_collision_enter(touch(o));
    EXPECT_EQ(run->scoreDame > before, c.scores) << c.tag;
    EXPECT_EQ(effect_count(c.effect), fx_before + 1) << c.tag;
    EXPECT_EQ(one_shots(), shots_before + 1) << c.tag;
    // The push shows as velocity only after a physics step, and an object without a body has no
    // velocity to read.
    if (c.body) {
      frames(1);
      // 4000 × (1 − 3.5 / 10) = 2600 N on 1 kg for one step, straight up from the saw.
      EXPECT_NEAR(o->get_component<bc::Rigidbody>()->velocity().y, 52.0f, 0.05) << c.tag;
    }
    world.destroy(o);
  }
  EXPECT_EQ(error_lines(), "");
}

TEST_F(Traps, SawMeetsARiderPartThroughThePhysics) {
  bc::GameObject* saw = world.create_object("saw");
  saw->add_component<bc::SphereCollider>()->radius = 1;
  saw->add_component<Scrsaw>()->speed = 5;
  bc::Rigidbody* arm = ball("armLU", "StickMan", {3, 0, 0});
  frames(1);
  arm->set_velocity({-10, 0, 0});
  // The surfaces start 1.5 apart (3 − 1 − 0.5) and close at 0.2 per frame, so contact comes after
  // about 8 frames; 20 is just a limit. Stopping at the first score leaves one contact's effect to
  // count.
  for (int i = 0; i < 20 && run->scoreDame == 0; ++i) frames(1);
  EXPECT_GE(run->scoreDame, 101);
  EXPECT_EQ(effect_count(0), 1);
  // The push given during the contact needs a further step to show up in the velocity.
  frames(2);
  EXPECT_GT(arm->velocity().x, 10) << "thrown back off the saw";
}

TEST_F(Traps, BouncerPushesHardAndDoesNothingElse) {
  make_sound();
  auto* bouncer = world.create_object("bouncer")->add_component<SCrpit_bongnay>();
  bc::Rigidbody* near = ball("spine1", "StickMan", {10, 0, 0}, 2);
  // Its surface is 59.5 from the bouncer, beyond the reach of 50. The handler is still called for
  // it, so the reach has to be checked there and not left to the physics.
  bc::Rigidbody* far = ball("box", "boxxe", {0, 60, 0});
  frames(1);
  bouncer->on_collision_enter(touch(&near->game_object()));
  bouncer->on_collision_enter(touch(&far->game_object()));
  frames(1);
  // 10000 × (1 − 9.5 / 50) = 8100 N for one step on 2 kg.
  EXPECT_NEAR(near->velocity().x, 81.0f, 0.05);
  EXPECT_EQ(far->velocity(), bc::Vec3{}) << "out of the bouncer's reach of 50";
  EXPECT_EQ(run->scoreDame, 0);
  EXPECT_EQ(run->scoreInGame, 0);
  EXPECT_EQ(one_shots(), 0);
  for (int e = 0; e < 6; ++e) EXPECT_EQ(effect_count(e), 0) << "entry " << e;
}

TEST_F(Traps, PooledEffectGoesBackToItsPoolWhenItsParticlesStop) {
  bc::GameObject* fx = PoolsControll::GetObjectPool(run->effall[1]);
  ASSERT_NE(fx, nullptr);
  ASSERT_NE(fx->get_component<bc::ParticleSystem>(), nullptr);
  frames(5);
  EXPECT_TRUE(fx->active_self()) << "still bursting";
  // Waits at most 200 frames, 4 s at the default frame time, so an effect that never ends fails
  // the check below instead of hanging the test.
  for (int i = 0; i < 200 && fx->active_self(); ++i) frames(1);
  EXPECT_FALSE(fx->active_self());
  // Comparing pointers proves that the object was only deactivated and kept by the pool, not
  // destroyed and built anew.
  EXPECT_EQ(PoolsControll::GetObjectPool(run->effall[1]), fx) << "the next request reuses it";
}

TEST_F(Traps, MeshLayerMovesItsRendererIntoVideo) {
  bc::GameObject* lava = world.create_object("lava");
  auto* sprite = lava->add_component<bc::SpriteRenderer>();
  sprite->sorting_layer = "fg";
  lava->add_component<layer_no_particle>();
  EXPECT_EQ(sprite->sorting_layer, "fg") << "only when it starts";
  // The first frame runs the component's start, which is where the layer changes; adding the
  // component alone leaves "fg" in place.
  frames(1);
  EXPECT_EQ(sprite->sorting_layer, "video");
}

}  // namespace
