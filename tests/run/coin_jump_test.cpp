// A pooled coin's jump: the arc's sag, a flight counted in frames, the flash on landing and the
// return to its pool; restarts and reuse begin from progress 0.
#include <gtest/gtest.h>

#include "app/systems.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "presentation/CoinJump.h"
#include "pools/PoolsControll.h"

namespace {

class CoinFlight : public ::testing::Test {
 protected:
  void SetUp() override {
    bc::app::register_all_types();
    bc::log::set_echo(false);
    bc::resources::set_roots({BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES});
    bc::random::seed(3);
    // take() gets its coins through PoolsControll, so this object has to exist before a test asks
    // for one.
    world.create_object("pools")->add_component<PoolsControll>();
    dest = world.create_object("EndRun");
    dest->transform().set_position({10, 4, 0});
  }
  void TearDown() override { bc::log::set_echo(true); }

  // Places the coin before the caller starts the jump, because the jump records its start position
  // when it first runs. The landing object is set again on each take, reused coins included.
  CoinJump* take(bc::Vec3 at = {}) {
    bc::GameObject* o = PoolsControll::GetObjectPool(coin);
    o->transform().set_position(at);
    auto* c = o->get_component<CoinJump>();
    c->destxxx = dest;
    return c;
  }
  static bc::GameObject* flash(CoinJump* c) { return &c->transform().child(0)->child(0)->game_object(); }
  // A coin is idle when its pool lists it as inactive; a coin for which no pool is found counts as
  // not idle.
  bool idle(CoinJump* c) {
    Pool* p = PoolsControll::instance->GetPools(&c->game_object());
    if (!p) return false;
    for (const auto& r : p->lstPoolInActive)
      if (r.get() == &c->game_object()) return true;
    return false;
  }
  /// Frames until the coin has landed: its flash shows.
  int frames_to_land(CoinJump* c, double dt) {
    int n = 0;
    // The limit of 500 frames keeps a coin that does not land from hanging the test; the callers'
    // upper bounds then fail.
    while (!flash(c)->active_self() && n < 500) {
      world.step_frame(dt);
      ++n;
    }
    return n;
  }

  bc::World world;
  bc::TemplateRef coin{"templates/ui/coin"};
  bc::GameObject* dest = nullptr;
};

TEST_F(CoinFlight, AtHalfwayTheCoinSagsLeftAndBelowTheStraightLine) {
  CoinJump* c = take();
  c->OnStart(dest->transform().position(), 1.0f, 1.2f);
  while (c->JumpProgress() < 0.5f - 1e-4f) world.step_frame(1.0 / 60);
  // Half is reached after 25 frames of 0.02. The loop's slack of 1e-4 matters because the float
  // sum may end just under 0.5, and one more frame would give 0.52.
  ASSERT_NEAR(c->JumpProgress(), 0.5f, 1e-4);
  // Midpoint (5, 2), minus 1.5 · 1.2 on x and 2 · 1.2 on y.
  EXPECT_NEAR(c->transform().position().x, 3.2f, 1e-3);
  // In numbers, x is 5 - 1.8 = 3.2 and y is 2 - 2.4 = -0.4.
  EXPECT_NEAR(c->transform().position().y, -0.4f, 1e-3);
  EXPECT_FALSE(flash(c)->active_self()) << "no flash while flying";
}

TEST_F(CoinFlight, FlightLastsAsManyFramesAtAnyFrameRateThenFlashesAndGoesBackToItsPool) {
  int counted[3];
  const double rates[] = {1.0 / 30, 1.0 / 60, 1.0 / 120};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(rates[i]);
    CoinJump* c = take({-2, 1, 0});
    c->OnStart(dest->transform().position(), 1.0f, 1.2f);
    counted[i] = frames_to_land(c, rates[i]);
    // Progress 0.02 a frame: past 1 after 50 or 51 frames, depending on the float sum.
    EXPECT_GE(counted[i], 50);
    EXPECT_LE(counted[i], 52);
    EXPECT_EQ(c->transform().position(), dest->transform().position());
    EXPECT_TRUE(c->game_object().active_self()) << "the flash shows for 0.2 s of real time first";
    // Rounds up past the 0.2 s flash: at 30 frames a second 7.5 becomes 7 + 1 = 8 frames, about
    // 0.27 s.
    for (int f = 0; f < static_cast<int>(0.25 / rates[i]) + 1; ++f) world.step_frame(rates[i]);
    EXPECT_FALSE(c->game_object().active_self());
    EXPECT_FALSE(flash(c)->active_self());
    EXPECT_TRUE(idle(c));
  }
  EXPECT_EQ(counted[0], counted[2]) << "frames, not seconds";
}

TEST_F(CoinFlight, ARestartInMidFlightBeginsAtProgressZeroFromWhereTheCoinIs) {
  CoinJump* c = take();
  c->OnStartNew();
  EXPECT_GE(c->rdtime, 1.0f);
  EXPECT_LE(c->rdtime, 1.2f);
  // Twenty frames give a progress of 0.4 when rdtime is 1 and 0.33 when it is 1.2, so the coin is
  // surely in mid-flight.
  for (int f = 0; f < 20; ++f) world.step_frame(1.0 / 60);
  bc::Vec3 there = c->transform().position();
  ASSERT_GT(c->JumpProgress(), 0.2f);
  dest->transform().set_position({-6, 2, 0});
  c->OnStartNew();
  EXPECT_FLOAT_EQ(c->JumpProgress(), 0);
  world.step_frame(1.0 / 60);  // the restarted jump records its start and takes one step
  EXPECT_NEAR(c->JumpProgress(), 0.02f / c->rdtime, 1e-5);
  // One step covers little ground, so a larger distance would mean the coin had been put back at
  // the origin, where the first jump began.
  EXPECT_LT(bc::Vec3::distance(c->transform().position(), there), 0.3f) << "no jump back to the first start";
  // The slowest flight needs 1.2 / 0.02 = 60 frames; two more allow for float rounding.
  EXPECT_LE(frames_to_land(c, 1.0 / 60), 62);
  for (int f = 0; f < 15; ++f) world.step_frame(1.0 / 60);
  EXPECT_TRUE(idle(c)) << "the first jump's routine did not fight the second";
}

TEST_F(CoinFlight, AReusedCoinFliesItsWholeArcAgain) {
  CoinJump* first = take();
  first->OnStartNew();
  frames_to_land(first, 1.0 / 60);
  for (int f = 0; f < 15; ++f) world.step_frame(1.0 / 60);
  ASSERT_TRUE(idle(first));
  CoinJump* again = take({-4, 0, 0});
  ASSERT_EQ(again, first) << "the pool hands the same coin out";
  again->OnStartNew();
  for (int f = 0; f < 10; ++f) world.step_frame(1.0 / 60);
  EXPECT_GT(again->JumpProgress(), 0.1f);
  // Ten frames add 0.17 to 0.2. Progress left over from the first flight would go beyond this
  // range.
  EXPECT_LT(again->JumpProgress(), 0.3f);
  EXPECT_GT(bc::Vec3::distance(again->transform().position(), dest->transform().position()), 5.0f);
}

TEST_F(CoinFlight, ACoinWhoseLandingPointMovedStaysShownWhereItLanded) {
  CoinJump* c = take();
  c->OnStart(dest->transform().position(), 1.0f, 1.2f);
  for (int f = 0; f < 10; ++f) world.step_frame(1.0 / 60);
  // The jump keeps the target given to OnStart, so the coin still lands at (10, 4, 0) although its
  // landing object is now elsewhere.
  dest->transform().set_position({0, 9, 0});
  // The flight ends after about 51 frames in all, so some 49 remain, far longer than the flash
  // takes before a normal return to the pool.
  for (int f = 0; f < 90; ++f) world.step_frame(1.0 / 60);
  EXPECT_TRUE(c->game_object().active_self());
  EXPECT_TRUE(flash(c)->active_self());
  EXPECT_EQ(c->transform().position(), (bc::Vec3{10, 4, 0}));
  EXPECT_FALSE(idle(c));
}

}  // namespace
