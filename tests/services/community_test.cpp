/*
 * Checks the community features and the analytics log without touching a real browser, clipboard
 * or collector. The Community fixture replaces the address opener and the clipboard with lambdas
 * that record into its members, then builds the service objects in a world, so a button's call can
 * be followed to the address or text it ends in. The Analytics tests need no world: they log
 * events to a temporary file and post them to a closed port or to a loopback server.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "engine/net/url_opener.h"
#include "engine/storage/pref_store.h"
#include "service_fixture.h"
#include "services/CommunityController.h"
#include "services/FacebookController.h"
#include "services/service_objects.h"

namespace {

using service_test::logged;
using ZelvatMobileAds::FacebookController;

class Community : public ::testing::Test {
 protected:
  void SetUp() override {
    service_test::fresh_services("");
    auto& s = bc::sdk::services().settings;
    s.store_page_android = "https://play.google.com/store/apps/details?id=game";
    s.facebook_page = "https://www.facebook.com/maker";
    s.instagram_page = "https://www.instagram.com/maker";
    s.share_link = "https://maker.example/game";
    // The returned string is the clipboard's error text, and empty means success. A test makes the
    // next share fail by setting clipboard_error.
    bc::sdk::services().social = bc::sdk::make_desktop_social([this](const std::string& text) {
      clipboard = text;
      return clipboard_error;
    });
    bc::net::set_url_opener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    world = std::make_unique<bc::World>();
    ZelvatMobileAds::create_service_objects_if_missing(*world);
    world->step_frame(1.0 / 60);
  }
  // The world goes first, while the services its objects use still exist. The opener is replaced
  // because its lambda captures this fixture.
  void TearDown() override {
    world.reset();
    service_test::clear_instances();
    bc::sdk::shutdown_services();
    bc::net::set_url_opener({});
    bc::log::set_echo(true);
  }

  std::unique_ptr<bc::World> world;
  std::vector<std::string> opened;
  std::string clipboard, clipboard_error;
};

TEST_F(Community, FacadeOpensTheSettingsPagesAfterItsCallbacks) {
  BridgeController* b = BridgeController::instance.get();
  ASSERT_NE(b, nullptr);
  int rewards = 0;
  b->RateGame([&] {
    ++rewards;
    EXPECT_TRUE(opened.empty()) << "the callback runs first";
  });
  b->ShowFacebook([&] { ++rewards; });
  b->ShowInstagram([&] { ++rewards; });
  b->ShowTwitter([&] { ++rewards; });
  // Four callbacks run but three addresses open: ShowTwitter runs its callback and adds no
  // address.
  EXPECT_EQ(rewards, 4);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=game",
                                              "https://www.facebook.com/maker", "https://www.instagram.com/maker"}));
  bc::PrefStore::instance().set_int("Rate", 1);
  b->RateGame();
  EXPECT_EQ(opened.size(), 3u) << "Rate 1 stops the store page";
}

TEST_F(Community, OnlyWebAddressesAreOpened) {
  // The scheme decides: file, javascript, market and an empty string are refused before the opener
  // sees them. The upper-case HTTPS below passes, so letter case must not matter.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "market://details?id=x"})
    EXPECT_FALSE(bc::net::open_url(url)) << url;
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(bc::net::open_url("HTTPS://example.com/"));
}

TEST_F(Community, LoginAndShareLogExactly) {
  auto* fb = world->find_object_of_type<FacebookController>();
  ASSERT_NE(fb, nullptr);
  fb->Login();
  EXPECT_TRUE(logged("Canceled Login"));
  // Share takes the score for its text from this preference, so 4321 has to turn up in the
  // clipboard.
  bc::PrefStore::instance().set_int("Save_bestScore3", 4321);
  fb->Share();
  EXPECT_TRUE(logged("Share succeed"));
  EXPECT_NE(clipboard.find("4321"), std::string::npos) << clipboard;
  EXPECT_NE(clipboard.find("https://maker.example/game"), std::string::npos) << clipboard;
  clipboard_error = "no clipboard";
  fb->Share();
  EXPECT_TRUE(logged("Share link Error: no clipboard"));
  // The three outcomes in order of precedence: an error flag logs the error line even with empty
  // text, a non-empty post id is logged bare, and anything else counts as a success.
  struct Case {
    bc::sdk::ShareResult result;
    std::string line;
  } cases[] = {
      {{true, "", ""}, "Share link Error: "}, {{false, "", "post-77"}, "post-77"}, {{false, "", ""}, "Share succeed"}};
  for (const Case& c : cases) {
    bc::log::clear_recent();
    fb->OnShare(c.result);
    EXPECT_EQ(bc::log::recent(), std::vector<std::string>{c.line});
  }
}

TEST(Analytics, LinesAreKeptLocallyWhenTheCollectorIsDown) {
  const auto file = std::filesystem::temp_directory_path() / ("bc_analytics_" + std::to_string(::getpid()) + ".jsonl");
  std::filesystem::remove(file);
  {
    // Port 9 on the loopback: nothing listens, every post fails.
    bc::sdk::JsonlAnalytics a(file, "http://127.0.0.1:9/collect");
    for (const char* e : {"app_open", "level_start", "level_end"}) a.log_event(e);
    EXPECT_LE(a.queued(), 3u);
  }
  // The logger has been destroyed by now, so all three lines must have reached the file although
  // no post succeeded.
  std::ifstream in(file);
  std::vector<nlohmann::json> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["name"], "level_start");
  EXPECT_EQ(lines[0]["launch"], lines[2]["launch"]) << "one id per launch";
  EXPECT_TRUE(lines[0]["time"].get<std::string>().ends_with("Z"));
  std::filesystem::remove(file);
}

TEST(Analytics, BatchesReachACollector) {
  service_test::LoopbackServer server;
  // Atomic because the server's handler adds to it on another thread while the test reads it.
  std::atomic<int> events{0};
  server.server.Post("/collect", [&](const httplib::Request& req, httplib::Response& r) {
    // Adds up the events in each batch, so the test does not depend on how the 40 are divided
    // among posts.
    events += static_cast<int>(nlohmann::json::parse(req.body)["events"].size());
    r.status = 204;
  });
  const auto file =
      std::filesystem::temp_directory_path() / ("bc_analytics_b_" + std::to_string(::getpid()) + ".jsonl");
  bc::sdk::JsonlAnalytics a(file, server.url("/collect"));
  for (int i = 0; i < 40; ++i) a.log_event("tap");
  // Polls against a deadline: a lost batch fails the count below after 5 seconds instead of
  // hanging the test.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (events < 40 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(events, 40);
  EXPECT_EQ(a.dropped(), 0u);
  std::filesystem::remove(file);
}

}  // namespace
