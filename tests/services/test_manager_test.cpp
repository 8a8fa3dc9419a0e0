/*
 * Opens the test panel, clicks four of its buttons and compares the panel's text and the log after
 * each click. The facade gets its adverts through the static find_adverts hook, so the hook is set
 * before the panel opens. A second toggle then closes the panel, and the test undoes its global
 * state at the end.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "service_fixture.h"
#include "services/TestManager.h"

namespace {

using ZelvatMobileAds::TestManager;

TEST(TestPanel, ButtonsCallTheFacadeAndSayWhatCameBack) {
  service_test::fresh_services("");
  bc::World world;
  auto* facade = world.create_object("BridgeController")->add_component<BridgeController>();
  Zelvat::Bridge::ScriptedAdvertProvider ads;
  ads.rewardeds = {Zelvat::Bridge::ScriptedAdvertProvider::Outcome::Watched};
  // The lambda refers to the local `ads`, while the hook is static and outlives this test; it must
  // be cleared before `ads` goes out of scope.
  BridgeController::find_adverts = [&]() -> Zelvat::Bridge::AdvertProvider* { return &ads; };
  TestManager::toggle(world);
  world.step_frame(1.0 / 60);
  auto* panel = world.find_object_of_type<TestManager>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(service_test::logged_prefix("Country : "));
  struct Case {
    bc::Button* button;
    std::string mess, line;
  } cases[] = {{panel->_showbanner.get(), "Showbanerr", "=====Banner Show success!====="},
               {panel->_hidebanner.get(), "HideBanner", "=====Banner Hide success!====="},
               {panel->_inter.get(), "Show Inter", "=====Intersitial Show success!====="},
               {panel->_reward.get(), "Show reward", "=====Rewarded Show success!====="}};
  for (const Case& c : cases) {
    c.button->click();
    EXPECT_EQ(panel->mess->text, c.mess);
    EXPECT_TRUE(service_test::logged(c.line)) << c.line;
  }
  EXPECT_EQ(ads.banner_shows, 1);
  EXPECT_EQ(ads.banner_hides, 1);
  TestManager::toggle(world);
  world.step_frame(1.0 / 60);
  EXPECT_EQ(world.find_object_of_type<TestManager>(), nullptr) << "the key closes it again";
  BridgeController::find_adverts = nullptr;
  world.destroy(&facade->game_object());
  world.step_frame(1.0 / 60);
  bc::sdk::shutdown_services();
}

}  // namespace
