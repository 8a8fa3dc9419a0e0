/*
 * Drives BridgeController both with no advert provider and with a scripted one plugged in through
 * its static find_adverts hook. The fixture builds one controller in its own world and clears the
 * hook and the recent log, so a test can count callback runs and look for exact log lines. The
 * hook and the controller's instance are static and outlive a test: TearDown clears the hook, and
 * the last test, which has no fixture, clears the instance itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "services/BridgeController.h"
#include "support/game_test_env.h"

namespace {

using Zelvat::Bridge::AdvertProvider;
using Zelvat::Bridge::Callback;
using Zelvat::Bridge::ScriptedAdvertProvider;
using Outcome = ScriptedAdvertProvider::Outcome;

class Facade : public ::testing::Test {
 protected:
  void SetUp() override {
    game_test::reset_environment();
    bc::log::clear_recent();
    BridgeController::find_adverts = nullptr;
    facade = world.create_object("BridgeController")->add_component<BridgeController>();
  }
  void TearDown() override {
    BridgeController::find_adverts = nullptr;
    bc::log::set_echo(true);
  }
  // The hook keeps a reference to p, so p must live as long as requests can go through the hook. A
  // loop that makes a new provider per case has to plug each one again.
  void plug(ScriptedAdvertProvider& p) {
    BridgeController::find_adverts = [&p]() -> AdvertProvider* { return &p; };
  }
  static bool logged(const std::string& line) {
    const auto lines = bc::log::recent();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  bc::World world;
  BridgeController* facade = nullptr;
};

TEST_F(Facade, WithoutProviderInterstitialClosesAtOnceAndRewardedGivesNothing) {
  int closed = 0, rewarded = 0, video_closed = 0;
  // False means nothing was shown, yet the close callback still runs, so a caller that waits for
  // it before going on is not left hanging.
  EXPECT_FALSE(facade->ShowIntersitialAd([&] { ++closed; }));
  EXPECT_EQ(closed, 1);  // before the call returned
  EXPECT_FALSE(facade->ShowRewardedAd([&] { ++rewarded; }, [&] { ++video_closed; }));
  EXPECT_EQ(rewarded, 0);
  EXPECT_EQ(video_closed, 1);
  EXPECT_FALSE(facade->ShowRewardedAd([&] { ++rewarded; }));  // no onClosed is allowed
  EXPECT_TRUE(logged("=====Intersitial Show success!====="));
  EXPECT_TRUE(logged("=====Rewarded Show success!====="));
}

TEST_F(Facade, ScriptedProviderOutcomes) {
  // Reward and close exclude each other here: a watched video gives 1 and 0, a skipped one 0 and
  // 1. Not ready also closes, but returns false.
  struct Case {
    Outcome outcome;
    int rewarded, closed;
    bool shown;
  } cases[] = {
      {Outcome::NotReady, 0, 1, false},
      {Outcome::Watched, 1, 0, true},
      {Outcome::Skipped, 0, 1, true},
  };
  for (const Case& c : cases) {
    ScriptedAdvertProvider p;
    p.rewardeds = {c.outcome};
    plug(p);
    int rewarded = 0, closed = 0;
    EXPECT_EQ(facade->ShowRewardedAd([&] { ++rewarded; }, [&] { ++closed; }), c.shown);
    EXPECT_EQ(rewarded, c.rewarded) << static_cast<int>(c.outcome);
    EXPECT_EQ(closed, c.closed) << static_cast<int>(c.outcome);
  }
}

TEST_F(Facade, ShownInterstitialClosesOnceWhenThePlayerClosesIt) {
  ScriptedAdvertProvider p;
  p.interstitials = {Outcome::Watched};
  // Holds the close back until close_shown(), which separates "was shown" from "was closed".
  p.close_later = true;
  plug(p);
  int closed = 0;
  EXPECT_TRUE(facade->ShowIntersitialAd([&] { ++closed; }));
  EXPECT_EQ(closed, 0);
  p.close_shown();
  // A repeated close must not run the callback again, or closed would reach 2 here.
  p.close_shown();
  EXPECT_EQ(closed, 1);
  // The plan is used up: the next one is not ready and closes at once.
  EXPECT_FALSE(facade->ShowIntersitialAd([&] { ++closed; }));
  EXPECT_EQ(closed, 2);
}

TEST_F(Facade, CallbackRunsEveryListenerInOrder) {
  std::string order;
  Callback cb;
  cb.add([&] { order += "a"; });
  cb.add([&] { order += "b"; });
  // An empty listener is passed over; calling it would throw and stop the share.
  cb.add(nullptr);
  facade->ShareGame(cb);
  EXPECT_EQ(order, "ab");
  EXPECT_TRUE(logged("=====Share Success====="));
}

TEST_F(Facade, LogLinesOfTheOtherOperations) {
  facade->ShowBannerAd();
  facade->HideBannerAD();
  facade->RateGame();
  facade->PublishHighScore(1234);
  facade->ShowLeaderBoard();
  facade->ShowFacebook();
  facade->ShowInstagram();
  facade->ShowTwitter();
  facade->Moregames();
  facade->CheckTutComplete(3);
  facade->ShowWebsite();
  for (const char* line :
       {"=====Banner Show success!=====", "=====Banner Hide success!=====", "=====Rate Success=====",
        "=====Publish Score:1234Success=====", "=====Show Leaderboard success!=====", "=====Show Facebook Success=====",
        "=====Show Instagram Success=====", "=====Show Twitter Success=====", "=====Show Moregames success!=====",
        "=====Tuturial success!=====", "=====Show Website success!====="})
    EXPECT_TRUE(logged(line)) << line;
}

TEST_F(Facade, SecondFacadeRemovesItselfAndTheFirstStays) {
  world.step_frame(1.0 / 60);
  // Held as a Ref, not a raw pointer, so that is_alive can still be asked once the object has been
  // destroyed.
  bc::Ref<BridgeController> second = world.create_object("BridgeController (copy)")->add_component<BridgeController>();
  world.step_frame(1.0 / 60);
  EXPECT_EQ(BridgeController::instance.get(), facade);
  EXPECT_FALSE(bc::is_alive(second));
}

TEST(FacadeAbsent, StaticRequestsBehaveAsNoProvider) {
  // The static requests must cope with a null instance in the same way as with a missing provider.
  BridgeController::instance = nullptr;
  int closed = 0, rewarded = 0;
  EXPECT_FALSE(BridgeController::interstitial([&] { ++closed; }));
  EXPECT_FALSE(BridgeController::rewarded([&] { ++rewarded; }));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(rewarded, 0);
}

}  // namespace
