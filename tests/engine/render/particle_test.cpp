// Emission, lifetime, the stopped notification, determinism.
#include "engine/render/particle_system.h"

#include "engine/core/random.h"
#include "render_fixture.h"

namespace bc::test {
namespace {

class ParticleTest : public RenderTest {
 protected:
  // Builds an effect that runs for half a second and emits one burst of count particles at time 0.
  // Nothing is emitted until a frame is stepped, so a test can still change the settings on the
  // returned system.
  ParticleSystem* one_shot(int count, float lifetime) {
    GameObject* o = world.create_object("effect");
    counter = o->add_component<EventCounter>();
    auto* ps = o->add_component<ParticleSystem>();
    ps->looping = false;
    ps->duration = 0.5f;
    ps->rate_over_time = 0;
    ps->bursts = {{0, count, count, 1, 0}};
    ps->start_lifetime = lifetime;
    ps->start_speed = FloatRange(1, 3);
    ps->start_size = 0.3f;
    ps->start_color = kYellow;
    return ps;
  }
  // Points at the counter of the effect made last; another call to one_shot replaces it.
  EventCounter* counter = nullptr;
};

TEST_F(ParticleTest, BurstEmitsItsCountOnTheFirstFrame) {
  ParticleSystem* ps = one_shot(30, 1);
  EXPECT_EQ(ps->particle_count(), 0);  // emitted as time runs
  frames(1, 0.1);
  EXPECT_EQ(ps->particle_count(), 30);
  EXPECT_TRUE(ps->is_playing());
  // The time is now 0.6 s, past the duration but short of the 1 s lifetime. Playing therefore ends
  // while all 30 particles are still there.
  frames(5, 0.1);
  EXPECT_FALSE(ps->is_playing());  // 0.5 s duration is over
  EXPECT_EQ(ps->particle_count(), 30);
}

TEST_F(ParticleTest, ParticlesDieAtTheirLifetimeAndTheStopIsSentOnce) {
  ParticleSystem* ps = one_shot(12, 1);
  // Emission ended at 0.5 s, yet the system counts as alive and sends no stop while particles
  // remain.
  frames(9, 0.1);  // 0.9 s: all alive
  EXPECT_EQ(ps->particle_count(), 12);
  EXPECT_TRUE(ps->is_alive());
  EXPECT_EQ(counter->stopped, 0);
  frames(2, 0.1);  // 1.1 s
  EXPECT_EQ(ps->particle_count(), 0);
  EXPECT_FALSE(ps->is_alive());
  EXPECT_EQ(counter->stopped, 1);
  frames(20, 0.1);
  EXPECT_EQ(counter->stopped, 1);
}

TEST_F(ParticleTest, LifetimeRangeAndAgeAreRespected) {
  ParticleSystem* ps = one_shot(50, 0);
  // Replaces the lifetime of 0 given above before the first frame emits anything.
  ps->start_lifetime = FloatRange(0.5f, 1.5f);
  frames(1, 0.1);
  for (const Particle& p : ps->particles()) {
    EXPECT_GE(p.lifetime, 0.5f);
    EXPECT_LE(p.lifetime, 1.5f);
    EXPECT_NEAR(p.age, 0.1f, 1e-5f);  // burst at 0, one frame of 0.1 s later
  }
  frames(6, 0.1);
  // After 0.7 s a particle with a shorter lifetime must be gone. The small slack allows for
  // rounding in the summed frame times.
  for (const Particle& p : ps->particles()) EXPECT_GT(p.lifetime, 0.7f - 1e-4f);
}

TEST_F(ParticleTest, LoopingSystemRepeatsBurstsAndNeverStops) {
  ParticleSystem* ps = one_shot(5, 0.25f);
  ps->looping = true;
  ps->duration = 1;
  frames(1, 0.1);
  EXPECT_EQ(ps->particle_count(), 5);
  // The burst particles live 0.25 s, far less than the 1 s cycle, so the count falls to zero
  // between bursts. That gap must not be taken for the end of a looping system.
  frames(5, 0.1);  // 0.6 s: first burst gone
  EXPECT_EQ(ps->particle_count(), 0);
  frames(5, 0.1);  // 1.1 s: second cycle's burst
  EXPECT_EQ(ps->particle_count(), 5);
  EXPECT_EQ(counter->stopped, 0);
  // Without the clear argument, emission ends and the living particles run out their time. Half a
  // second is enough for that, and the notification follows.
  ps->stop();
  frames(5, 0.1);
  EXPECT_EQ(counter->stopped, 1);
}

TEST_F(ParticleTest, RateOverTimeEmitsEvenly) {
  // The 10 s lifetime outlasts the test, so the particle count equals the number emitted so far.
  // One particle of slack allows for a frame that ends right at an emission time.
  ParticleSystem* ps = one_shot(0, 10);
  ps->bursts.clear();
  ps->rate_over_time = 20;
  ps->duration = 2;
  frames(60, 1.0 / 60.0);  // one second
  EXPECT_NEAR(ps->particle_count(), 20, 1);
  frames(120, 1.0 / 60.0);  // past the duration: 40 in all
  EXPECT_NEAR(ps->particle_count(), 40, 1);
}

TEST_F(ParticleTest, StopWithClearEndsAtOnce) {
  ParticleSystem* ps = one_shot(10, 5);
  frames(1, 0.1);
  ps->stop(true);
  // Checked before another frame is stepped, so the clear has to take effect inside the call.
  EXPECT_FALSE(ps->is_alive());
  frames(1, 0.1);
  EXPECT_EQ(counter->stopped, 1);
  ps->play();
  frames(1, 0.1);
  EXPECT_EQ(ps->particle_count(), 10);
}

TEST_F(ParticleTest, ReactivationPlaysAgainFromTheStart) {
  ParticleSystem* ps = one_shot(4, 0.2f);
  // At 0.4 s the particles, which live 0.2 s, are gone, but the duration of 0.5 s is not over. The
  // stop needs both, so it is seen only after the next four frames.
  frames(4, 0.1);
  EXPECT_EQ(counter->stopped, 0);
  frames(4, 0.1);
  EXPECT_EQ(counter->stopped, 1);
  // Switching off and on with no frame in between must be enough to restart the effect, including
  // its burst and its stop notification.
  ps->game_object().set_active(false);
  ps->game_object().set_active(true);
  frames(1, 0.1);
  EXPECT_EQ(ps->particle_count(), 4);
  frames(10, 0.1);
  EXPECT_EQ(counter->stopped, 2);
}

TEST_F(ParticleTest, MaxParticlesCapsEmission) {
  ParticleSystem* ps = one_shot(100, 5);
  // The burst asks for 100, and the part above the limit is dropped.
  ps->max_particles = 40;
  frames(1, 0.1);
  EXPECT_EQ(ps->particle_count(), 40);
}

TEST_F(ParticleTest, GravityAndSpeedMoveParticles) {
  ParticleSystem* ps = one_shot(1, 5);
  ps->shape = EmissionShape::Cone;
  // With no spread the particle leaves exactly along +x, so its path can be computed by hand.
  ps->angle = 0;
  ps->direction = 0;  // +x
  ps->start_speed = 2;
  ps->gravity_modifier = 1;
  ps->simulation_space = SimulationSpace::World;
  ps->transform().set_position({1, 0, 0});
  frames(1, 0.1);
  frames(9, 0.1);  // one second after the burst
  ASSERT_EQ(ps->particle_count(), 1);
  Vec2 p = ps->world_position(ps->particles()[0]);
  // After one second x is 1 + 2 × 1 = 3 and y is -½ × 9.81 = -4.905. The tolerance demands exact
  // motion under constant gravity: adding speed in steps of 0.1 s, with gravity applied first,
  // would give about -5.4.
  EXPECT_NEAR(p.x, 3, 1e-3f);
  EXPECT_NEAR(p.y, -0.5f * 9.81f, 1e-3f);
}

TEST_F(ParticleTest, LocalSpaceParticlesMoveWithTheObject) {
  ParticleSystem* ps = one_shot(1, 5);
  ps->start_speed = 0;
  frames(1, 0.1);
  ps->transform().set_position({4, 0, 0});
  EXPECT_NEAR(ps->world_position(ps->particles()[0]).x, 4, 1e-5f);
  // The stored position does not change with the setting. The same value, near 0, first had the
  // object's 4 added and is now read as it stands.
  ps->simulation_space = SimulationSpace::World;  // positions now read as world positions
  EXPECT_NEAR(ps->world_position(ps->particles()[0]).x, 0, 1e-5f);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
  auto run = [this] {
    // The generator is global, so it is seeded inside run, before the burst draws from it. Both
    // runs then start from the same state.
    random::seed(42);
    ParticleSystem* ps = one_shot(20, 2);
    ps->shape = EmissionShape::Circle;
    ps->radius = 1;
    frames(3, 0.1);
    std::vector<Vec2> out;
    for (const Particle& p : ps->particles()) out.push_back(p.position);
    world.destroy(&ps->game_object());
    frames();
    return out;
  };
  std::vector<Vec2> a = run(), b = run();
  // Makes sure the loop below has particles to compare.
  ASSERT_EQ(a.size(), 20u);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_FLOAT_EQ(a[i].x, b[i].x);
    EXPECT_FLOAT_EQ(a[i].y, b[i].y);
  }
}

TEST_F(ParticleTest, ParticlesAreDrawnWithColourOverLife) {
  ParticleSystem* ps = one_shot(1, 10);
  ps->start_speed = 0;
  ps->start_size = 2;
  ps->color_over_lifetime = ColorRange(Color::white(), {1, 1, 1, 0});
  frames(1, 0.1);
  Color c = at({0, 0});
  EXPECT_TRUE(near_color(c, kYellow, 0.03f)) << describe(c);
  // After 50 frames the age is 5 s of 10, so alpha is 0.5. Red is then 0.5 + 0.5 × 0.1 = 0.55 and
  // blue 0.5 × 0.1 = 0.05.
  frames(49, 0.1);  // half its life: half transparent
  c = at({0, 0});
  EXPECT_NEAR(c.r, 0.5f * 1 + 0.5f * kBackground.r, 0.03f) << describe(c);
  EXPECT_NEAR(c.b, 0.5f * kBackground.b, 0.03f);
}

}  // namespace
}  // namespace bc::test
