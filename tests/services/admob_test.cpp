/*
 * Checks when the advertising controller shows an ad, which callback it runs and when it loads
 * again, with a scripted provider in place of a real one. Each test sets how loads are answered,
 * creates the controller, gives it an interval, then fires the provider's events by hand. An event
 * only leaves a flag; the callback runs on a later world step, so a step must come between firing
 * and checking. Refusals are different: their close callback has run by the time the call returns.
 * The world's clock drives both the interval and the retries.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "engine/net/reachability.h"
#include "engine/storage/pref_store.h"
#include "service_fixture.h"

namespace {

using bc::sdk::AdKind;
using bc::sdk::ScriptedAdProvider;
using ZelvatMobileAds::AdmobController;

/// The advertising controller on a scripted provider, stepped on the game clock (1/60 s frames).
class Adverts : public ::testing::Test {
 protected:
  // Interstitial and rewarded loads succeed at once unless a test replaces the answer, which it
  // must do before make, where the first loads happen.
  void SetUp() override {
    ads = service_test::fresh_services("");
    ads->load_answer[AdKind::Interstitial] = [](ScriptedAdProvider::Unit& u) { u.fire_loaded(); };
    ads->load_answer[AdKind::Rewarded] = [](ScriptedAdProvider::Unit& u) { u.fire_loaded(); };
    world = std::make_unique<bc::World>();
  }
  void TearDown() override {
    // The world goes first so that the controller is destroyed while the services it uses still
    // exist.
    world.reset();
    bc::net::clear_reachability_override();
    bc::sdk::shutdown_services();
    bc::log::set_echo(true);
  }
  // The ids are filled in before the first step, because the controller starts and requests its
  // ads during the two steps at the end.
  AdmobController* make(const std::string& rewarded_id = "video") {
    admob = world->create_object("AdmobController")->add_component<AdmobController>();
    admob->bannerId = "banner";
    admob->interstitialId = "inter";
    admob->rewardedVideoId = rewarded_id;
    step(2);  // start, then the load step handed to the main thread
    return admob;
  }
  void step(int frames) {
    for (int i = 0; i < frames; ++i) world->step_frame(1.0 / 60);
  }
  void step_seconds(double s) { step(static_cast<int>(std::lround(s * 60))); }

  ScriptedAdProvider* ads = nullptr;
  std::unique_ptr<bc::World> world;
  AdmobController* admob = nullptr;
};

TEST_F(Adverts, DefaultIntervalRefusesAnInterstitialTenSecondsAfterTheConfiguration) {
  make();
  admob->SetAdsData(45, 0);
  step_seconds(10);
  int closed = 0;
  EXPECT_FALSE(admob->ShowIntersitial([&] { ++closed; }));
  EXPECT_EQ(closed, 1) << "refused by the timer: the close callback runs at once";
  EXPECT_TRUE(service_test::logged("timeShowAdsFinal   45"));
  EXPECT_TRUE(service_test::logged_prefix("Time delay:"));
  EXPECT_EQ(ads->latest(AdKind::Interstitial)->shows, 0);
  // 10 + 36 = 46 s since the configuration, just past the interval of 45.
  step_seconds(36);
  EXPECT_TRUE(admob->ShowIntersitial([&] { ++closed; }));
  EXPECT_EQ(closed, 1) << "shown: the callback waits for the close";
  ads->latest(AdKind::Interstitial)->fire_closed();
  EXPECT_EQ(closed, 1) << "the notification only sets a flag";
  step(1);
  EXPECT_EQ(closed, 2);
  step(2);
  EXPECT_EQ(ads->units_of(AdKind::Interstitial), 2) << "a closed interstitial is reloaded";
}

// The interval counts game time: 60 s at scale 0 add nothing, and 46 s at normal speed then pass
// the 45.
TEST_F(Adverts, TheTimerStandsStillWhileTheGameIsFrozen) {
  make();
  admob->SetAdsData(45, 0);
  world->set_time_scale(0);
  step_seconds(60);
  EXPECT_FALSE(admob->ShowIntersitial({}));
  world->set_time_scale(1);
  step_seconds(46);
  EXPECT_TRUE(admob->ShowIntersitial({}));
}

TEST_F(Adverts, OpenAdsOnAwakeLetsOnlyTheFirstInterstitialThrough) {
  make();
  admob->SetAdsData(45, 1);
  int closed = 0;
  EXPECT_TRUE(admob->ShowIntersitial([&] { ++closed; }));
  ads->latest(AdKind::Interstitial)->fire_closed();
  step(3);
  EXPECT_EQ(closed, 1);
  // An ad is ready again, so the refusal below can only come from the interval.
  ASSERT_TRUE(admob->IsInterstitialAvailable());
  step_seconds(5);
  EXPECT_FALSE(admob->ShowIntersitial([&] { ++closed; }));
  EXPECT_EQ(closed, 2);
}

TEST_F(Adverts, NoInterstitialLoadedClosesBeforeReturning) {
  ads->load_answer[AdKind::Interstitial] = {};  // stays loading
  make();
  // An interval of 0 rules out the timer, which leaves the unfinished load as the reason for the
  // refusal.
  admob->SetAdsData(0, 0);
  int closed = 0;
  EXPECT_FALSE(admob->ShowIntersitial([&] { ++closed; }));
  EXPECT_EQ(closed, 1);
}

// A video watched to the end runs the reward callback and restarts the interstitial interval. One
// closed early runs the close callback and leaves the interval as it was.
TEST_F(Adverts, RewardedVideoRunsExactlyOneCallback) {
  struct Case {
    bool earned;
    int rewarded, closed;
    bool timer_restarted;
  } cases[] = {{true, 1, 0, true}, {false, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.earned ? "watched to the end" : "closed early");
    make();
    admob->SetAdsData(45, 0);
    // Moves the clock on so that a restarted timer differs from the old value. It also shows that
    // a video is not held back by the 45 s interval.
    step_seconds(20);
    const float before = admob->lastTimeShowAds;
    int rewarded = 0, closed = 0;
    ASSERT_TRUE(admob->ShowRewarded([&] { ++rewarded; }, [&] { ++closed; }));
    ads->latest(AdKind::Rewarded)->fire_closed(c.earned);
    step(1);
    EXPECT_EQ(rewarded, c.rewarded);
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(admob->lastTimeShowAds != before, c.timer_restarted);
    step(5);
    EXPECT_EQ(rewarded + closed, 1) << "never both, never twice";
    world->destroy(&admob->game_object());
    step(1);
  }
}

TEST_F(Adverts, EmptyRewardedIdLeavesVideosUnavailable) {
  make("");
  int rewarded = 0, closed = 0;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(admob->ShowRewarded([&] { ++rewarded; }, [&] { ++closed; }));
  EXPECT_EQ(closed, 3);
  EXPECT_EQ(rewarded, 0);
  EXPECT_EQ(ads->units_of(AdKind::Rewarded), 0);
  EXPECT_TRUE(service_test::logged("Reward based video ad is not ready yet"));
}

// The wait doubles from 2 s up to a ceiling of 64 s. The ten waits add up to 62 + 5 · 64 = 382 s,
// so the 700 s stepped here leave ample time for an eleventh load to show itself.
TEST_F(Adverts, FailingInterstitialIsRetriedOnTheDoublingScheduleTenTimes) {
  ads->load_answer[AdKind::Interstitial] = [](ScriptedAdProvider::Unit& u) { u.fire_failed(); };
  make();
  // Game time of each load after the first.
  std::vector<double> load_times;
  int loads = ads->loads_of(AdKind::Interstitial);
  ASSERT_EQ(loads, 1);
  const double t0 = bc::Time::time();
  for (int i = 0; i < 60 * 700; ++i) {
    world->step_frame(1.0 / 60);
    if (ads->loads_of(AdKind::Interstitial) != loads) {
      loads = ads->loads_of(AdKind::Interstitial);
      load_times.push_back(bc::Time::time() - t0);
    }
  }
  std::vector<double> gaps;
  double prev = 0;
  for (double t : load_times) {
    // A load is noticed on a frame boundary, so each gap is rounded to whole seconds before the
    // comparison.
    gaps.push_back(std::round(t - prev));
    prev = t;
  }
  EXPECT_EQ(gaps, (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64, 64, 64})) << "then no more";
  EXPECT_EQ(admob->flags().currentRetryInterstitial, 10);
}

TEST_F(Adverts, NotificationsWaitForTheConnection) {
  ads->internet = true;
  make();
  admob->SetAdsData(0, 0);
  int closed = 0;
  ASSERT_TRUE(admob->ShowIntersitial([&] { ++closed; }));
  bc::net::set_reachability_override(bc::net::Reachability::NotReachable);
  // The close comes from another thread, as a vendor's does.
  std::thread([u = ads->latest(AdKind::Interstitial)] { u->fire_closed(); }).join();
  step(30);
  EXPECT_EQ(closed, 0) << "held while offline";
  bc::net::set_reachability_override(bc::net::Reachability::Reachable);
  step(1);
  EXPECT_EQ(closed, 1);
}

TEST_F(Adverts, BannerIsShownThroughTheFacadeOnceLoaded) {
  ads->load_answer[AdKind::Banner] = [](ScriptedAdProvider::Unit& u) { u.fire_loaded(); };
  auto* facade = world->create_object("BridgeController")->add_component<BridgeController>();
  // The hook reads admob when it is called, so it can be set before make has created the
  // controller.
  BridgeController::find_adverts = [this]() -> Zelvat::Bridge::AdvertProvider* { return &admob->bridge_side(); };
  make();
  step(2);
  EXPECT_TRUE(service_test::logged("=====Banner Show success!====="));
  EXPECT_TRUE(ads->latest(AdKind::Banner)->visible);
  facade->HideBannerAD();
  EXPECT_FALSE(ads->latest(AdKind::Banner)->visible);
  // The hook holds a pointer to this fixture and both statics outlive it, so they are cleared
  // before the test ends.
  BridgeController::find_adverts = nullptr;
  BridgeController::instance = nullptr;
}

}  // namespace
