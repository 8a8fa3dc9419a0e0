// The house adverts end to end in one process: the facade, the advertising controller, the
// house provider and its panel, paying the run's video bonus on the game's frozen end panel.
#include <gtest/gtest.h>

#include "content/map_counts.h"
#include "content/vehicle_counts.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/button.h"
#include "progression/Scrpit_Coin.h"
#include "run/controll_game.h"
#include "service_fixture.h"
#include "services/HouseAdPanel.h"
#include "services/service_objects.h"

namespace {

using ZelvatMobileAds::HouseAdPanel;

class HouseAdverts : public ::testing::Test {
 protected:
  void SetUp() override {
    service_test::fresh_services("");
    bc::sdk::services().ads = bc::sdk::make_house_ad_provider();
    bc::sdk::services().settings.rewarded_id = "house-rewarded";
    bc::sdk::services().settings.interstitial_id = "house-interstitial";
    bc::random::seed(5);
    world = std::make_unique<bc::World>();
    ZelvatMobileAds::create_service_objects_if_missing(*world);
    run = world->create_object("Run")->add_component<controll_game>();
    run->set_enabled(false);  // only its payout is used here
    for (int i = 0; i < 10; ++i) run->objAll.emplace_back(world->create_object("slot" + std::to_string(i)));
    frames(3);  // the controller starts and loads its adverts
    panel = world->find_object_of_type<HouseAdPanel>();
  }
  void TearDown() override {
    world.reset();
    service_test::clear_instances();
    bc::sdk::shutdown_services();
    bc::log::set_echo(true);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step_frame(1.0 / 60);
  }
  /// What the end panel's WATCH VIDEO does: a rewarded video whose reward is the run's bonus.
  void watch_video() {
    BridgeController::rewarded([] {
      if (controll_game* r = controll_game::instance.get()) r->addcoinVideo();
    });
  }

  std::unique_ptr<bc::World> world;
  controll_game* run = nullptr;
  HouseAdPanel* panel = nullptr;
};

TEST_F(HouseAdverts, VideoWatchedToTheEndPaysTheBonusAndClosingEarlyPaysNothing) {
  ASSERT_NE(panel, nullptr);
  struct Case {
    double close_after;  // seconds; < 0: watched to the end
    bool paid;
  } cases[] = {{-1, true}, {2.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paid ? "watched" : "closed early");
    bc::PrefStore::instance().set_int("CoinGame", 100);
    run->rdcoinvide();
    const int bonus = run->coinVD;
    ASSERT_GE(bonus, 150);
    ASSERT_LE(bonus, 299);
    world->set_time_scale(0);  // the end panel freezes the game; the clip runs in real time
    watch_video();
    ASSERT_TRUE(panel->showing());
    EXPECT_TRUE(panel->close_shown()) << "the clip can be closed from the start";
    if (c.close_after > 0) {
      frames(static_cast<int>(c.close_after * 60));
      panel->close();
    } else {
      frames(5 * 60);
      EXPECT_TRUE(panel->showing()) << "still playing after 5 s";
      EXPECT_EQ(bc::PrefStore::instance().get_int("CoinGame"), 100);
    }
    frames(4 * 60);  // the clip's end, then the payout's coin flight
    EXPECT_FALSE(panel->showing());
    EXPECT_EQ(bc::PrefStore::instance().get_int("CoinGame"), c.paid ? 100 + bonus : 100);
    frames(3);  // the video reloads for the next request
  }
}

TEST_F(HouseAdverts, InterstitialCardClosesOnlyAfterOneAndAHalfSeconds) {
  bc::PrefStore::instance().set_float("TimeShowAdDefault", 0);
  int closed = 0;
  EXPECT_TRUE(BridgeController::interstitial([&] { ++closed; }));
  ASSERT_TRUE(panel->showing());
  frames(60);
  EXPECT_FALSE(panel->close_shown());
  panel->close();
  frames(1);
  EXPECT_TRUE(panel->showing()) << "refused before 1.5 s";
  frames(40);
  EXPECT_TRUE(panel->close_shown());
  panel->close();
  EXPECT_EQ(closed, 0);
  frames(1);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(panel->showing());
}

TEST_F(HouseAdverts, CardPromotesWhatThePlayerDoesNotOwn) {
  auto& prefs = bc::PrefStore::instance();
  EXPECT_EQ(HouseAdPanel::promotion(), "map 1");
  for (int m = 1; m < kMapCount; ++m) prefs.set_int("Save_Map_okBuy" + std::to_string(m), 1);
  EXPECT_EQ(HouseAdPanel::promotion(), "vehicle 1");
  for (int v = 1; v < kVehicleCount; ++v) prefs.set_int("Save_Car_okBuy" + std::to_string(v), 1);
  EXPECT_EQ(HouseAdPanel::promotion(), "");
  EXPECT_FALSE(panel->can_present(bc::sdk::AdKind::Interstitial)) << "nothing to promote: no card loads";
  // A card loaded before the last map and vehicle were bought closes at once when shown.
  bool closed = false;
  panel->present(bc::sdk::AdKind::Interstitial, [&](bool) { closed = true; });
  EXPECT_TRUE(closed);
  EXPECT_FALSE(panel->showing());
}

TEST(HouseAdBanner, KeepsAReadableWidthOnNarrowScreens) {
  // Canvas widths at 1080 units high: 16:9, 4:3, 19.5:9, a phone held upright (480 x 720), and between.
  struct Case {
    float width, left;
  } cases[] = {{1920, 200}, {1440, 200}, {2340, 200}, {990, 200}, {900, 110}, {720, 10}, {500, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const float left = HouseAdPanel::banner_left_inset(c.width);
    EXPECT_FLOAT_EQ(left, c.left);
    EXPECT_GE(left, 10.0f) << "never past the left edge";
    if (c.width >= 800) {
      EXPECT_GE(c.width - left - 490, 300.0f) << "wide enough for its line";
    }
  }
}

}  // namespace
