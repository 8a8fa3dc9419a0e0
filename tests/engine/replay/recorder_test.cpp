// The recorder: after warm-up it takes samples without allocating, skips frames in which the
// physics did not step, stays within its memory bound and never records a replay being shown.
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/random.h"
#include "engine/replay/replay_stage.h"
#include "replay_fixture.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every allocation of this test program, so a test can check a stretch makes none. Every
// plain form is replaced, so each new meets the matching delete.
namespace {
void* counted(std::size_t n) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
}  // namespace
void* operator new(std::size_t n) {
  if (void* p = counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace bc::test {
namespace {

class Recorder : public ReplayTest {
 protected:
  /// n sprites and one particle system, all moving each frame.
  void make_bodies(int n) {
    for (int i = 0; i < n; ++i) bodies.push_back(sprite("body" + std::to_string(i), {i * 0.1f, 0, 0}));
    GameObject* po = world.create_object("dust");
    dust = po->add_component<ParticleSystem>();
    dust->rate_over_time = 200;
    dust->max_particles = 200;
    dust->play();
  }
  void move_all(int step) {
    for (size_t i = 0; i < bodies.size(); ++i) {
      Transform& t = bodies[i]->transform();
      t.set_position({static_cast<float>(i) * 0.1f + step * 0.013f, std::sin(step * 0.1f + i) * 3, 0});
      t.set_rotation(Quat::from_z_deg(step * 3.0f + i));
      bodies[i]->color.a = 0.5f + 0.5f * std::sin(step * 0.05f);
    }
    camera->transform().set_position({step * 0.02f, 0, -10});
  }
  std::vector<SpriteRenderer*> bodies;
  ParticleSystem* dust = nullptr;
};

TEST_F(Recorder, TakesSamplesWithoutAllocatingAfterWarmUp) {
  make_bodies(300);
  recorder->start({});
  recorder->reserve(8u << 20);
  for (int i = 0; i < 60; ++i) {
    move_all(i);
    recorder->capture();
  }
  const long before = g_allocations.load();
  for (int i = 60; i < 560; ++i) {
    move_all(i);
    recorder->capture();
  }
  EXPECT_EQ(g_allocations.load() - before, 0) << "allocations in 500 samples after warm-up";
  EXPECT_EQ(recorder->replay().sample_count(), 560u);
}

TEST_F(Recorder, SixtySecondsOfThreeHundredMovingBodiesStayUnderSixteenMegabytes) {
  make_bodies(300);
  recorder->start({});
  for (int i = 0; i < 60 * 50; ++i) {
    move_all(i);
    recorder->capture();
  }
  EXPECT_TRUE(recorder->recording());
  EXPECT_EQ(recorder->replay().sample_count(), 3000u);
  EXPECT_LT(recorder->memory_bytes(), 16u << 20) << recorder->replay().stream.size() << " bytes of samples";
}

TEST_F(Recorder, SamplesOnlyFramesInWhichThePhysicsStepped) {
  make_bodies(3);
  recorder->start({});
  world.step_frame(0.005);                              // the first frame is always sampled
  for (int i = 0; i < 8; ++i) world.step_frame(0.005);  // 0.04 s: two steps in eight frames
  EXPECT_EQ(recorder->replay().sample_count(), 3u);
  recorder->stop();
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(recorder->replay().sample_count(), 3u);
}

TEST_F(Recorder, AShownReplayIsNotRecordedAgain) {
  make_bodies(4);
  recorder->start({});
  for (int i = 0; i < 5; ++i) frame();
  recorder->stop();
  const replay::Replay first = recorder->replay();
  replay::ReplayStage stage(world, first);
  stage.set_visible(true);
  stage.show(0.05);
  recorder->start({});
  frame();
  recorder->stop();
  EXPECT_EQ(recorder->replay().tracks.size(), first.tracks.size());
}

}  // namespace
}  // namespace bc::test
