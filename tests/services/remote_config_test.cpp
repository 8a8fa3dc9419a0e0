/*
 * Runs the remote configuration from the HTTP request to the stored preferences, against a
 * loopback server with one route per kind of answer. A test calls start_hub with an address, then
 * pumps frames until log lines or the hub's flags show how the fetch ended. The fetch ending and
 * the record being applied are separate moments, so many tests wait twice. The cases split into
 * good records, failed requests that change nothing, unreadable records that bring in the shipped
 * defaults, and requests that hang.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/time.h"
#include "engine/storage/pref_store.h"
#include "service_fixture.h"
#include "services/service_objects.h"

namespace {

using service_test::logged;
using service_test::logged_prefix;
using service_test::LoopbackServer;
using ZelvatMobileAds::ServiceController;

// The record is JSON text held as a string inside the outer JSON, so it is parsed in a second
// step. That lets a test send a broken record in a sound envelope.
std::string entries_with(const std::string& record_text) {
  return nlohmann::json{{"entries", {{"mobile_ads_android", record_text}}}}.dump();
}

class RemoteConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server.server;
    s.Get("/good", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(entries_with(R"({"timeIntersitialDefault": 30, "firstTime": 1, "enableCrossPromotion": 1,
                                    "menuShowIcon": 1, "videoUrl": "a-b", "androidApp": "p-q", "LevelAllowADS": 4})"),
                    "application/json");
    });
    s.Get("/500", [](const httplib::Request&, httplib::Response& r) { r.status = 500; });
    s.Get("/garbage", [](const httplib::Request&, httplib::Response& r) {
      // The envelope parses and the record does not: its key has no quotes and its brace is never
      // closed.
      r.set_content(entries_with("{timeIntersitialDefault: 30,"), "application/json");
    });
    s.Get("/wrong-type", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(entries_with(R"({"timeIntersitialDefault": "thirty"})"), "application/json");
    });
    s.Get("/not-json", [](const httplib::Request&, httplib::Response& r) { r.set_content("<html>", "text/html"); });
    s.Get("/no-key", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(R"({"entries": {"other": "{}"}})", "application/json");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& r) {
      // Leading spaces are legal JSON, so this record is well formed and merely too long: 1048576
      // + 10 spaces plus the braces put it just over 1 MiB.
      r.set_content(entries_with(std::string((1u << 20) + 10, ' ') + "{}"), "application/json");
    });
    s.Get("/429", [](const httplib::Request&, httplib::Response& r) {
      r.status = 429;
      r.set_header("Retry-After", "120");
    });
    // Redirects to itself, so the client has to give up following at some point.
    s.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& r) {
      // Stalls for longer than the client's ten-second limit, so a waiting client gives up before
      // the answer is sent.
      server.stall(20);
      r.set_content(entries_with("{}"), "application/json");
    });
  }
  void TearDown() override {
    // Does nothing in tests that have already reset the world, since resetting an empty pointer is
    // allowed.
    world.reset();
    service_test::clear_instances();
    bc::sdk::shutdown_services();
    server.stop();
    bc::log::set_echo(true);
  }

  // The services are set up with the address before the world exists, because the hub is created
  // against them. A test that calls this in a loop must first drop the old world and clear the
  // instances.
  ServiceController* start_hub(const std::string& endpoint) {
    service_test::fresh_services(endpoint);
    world = std::make_unique<bc::World>();
    ZelvatMobileAds::create_service_objects_if_missing(*world);
    return ServiceController::instance.get();
  }
  /// Until the fetch has ended one way or another (its end-state line is logged).
  int until_fetch_ended(double wall = 15) {
    return service_test::pump(
        *world,
        [] {
          // One of these lines marks the end of the request. It does not mean that the record has
          // been applied.
          return logged("Fetch completed successfully!") || logged("Fetch encountered an error.") ||
                 logged("Fetch canceled.");
        },
        wall);
  }

  LoopbackServer server;
  std::unique_ptr<bc::World> world;
};

TEST_F(RemoteConfig, GoodRecordIsAppliedOnTheMainThread) {
  // A value unlike the record's 30, so the check below cannot pass on what was stored before.
  bc::PrefStore::instance().set_float("TimeShowAdDefault", 45);
  ServiceController* hub = start_hub(server.url("/good"));
  until_fetch_ended();
  // The fetch is over, but the record is applied in a later frame step, so frames must go on until
  // the flag is set.
  service_test::pump(
      *world, [&] { return hub->ischeckS3; }, 5);
  ASSERT_TRUE(hub->ischeckS3) << game_test::error_lines();
  EXPECT_EQ(hub->dependencyStatus(), 0);
  for (const char* line : {"Fetching data...", "Fetch completed successfully!", "thanh cong roi"})
    EXPECT_TRUE(logged(line)) << line;
  EXPECT_FALSE(hub->isloadDataComplete()) << "the frame step clears the hand-off flag";
  auto& prefs = bc::PrefStore::instance();
  EXPECT_FLOAT_EQ(prefs.get_float("TimeShowAdDefault"), 30);
  EXPECT_EQ(prefs.get_int("OpenAdsOnAwake"), 1);
  EXPECT_EQ(prefs.get_int("EnableIconOnMenu"), 1);
  EXPECT_EQ(hub->levelAllowADS, 4);
  // The same record feeds the promotion controller: its "a-b" must arrive there as two videos.
  auto* cp = Zelvat::CrossPromotion::CrossPromotionController::instance.get();
  ASSERT_NE(cp, nullptr);
  EXPECT_TRUE(cp->EnableCrossPromotion);
  EXPECT_EQ(cp->videoURLList, (std::vector<std::string>{"a", "b"}));
  // The interstitial timer restarted when the record was applied.
  EXPECT_NEAR(hub->Admob()->lastTimeShowAds, bc::Time::time(), 0.1);
  EXPECT_TRUE(bc::log::errors().empty()) << game_test::error_lines();
}

TEST_F(RemoteConfig, EachFailureHasItsLinesAndOutcome) {
  // A request that fails changes nothing, while a reply that arrives but cannot be read falls back
  // to the shipped data. The 429 row leaves out the unknown-reason line, because a throttled fetch
  // gives its own reason.
  struct Case {
    const char* path;
    std::vector<std::string> lines;
    bool fallback;  // the shipped "jsonData" applied instead
  } cases[] = {
      {"/500", {"Fetch encountered an error.", "Fetch failed for unknown reason"}, false},
      {"/big", {"Fetch encountered an error.", "Fetch failed for unknown reason"}, false},
      {"/loop", {"Fetch encountered an error.", "Fetch failed for unknown reason"}, false},
      {"/429", {"Fetch encountered an error."}, false},
      {"/garbage", {"Fetch completed successfully!"}, true},
      {"/wrong-type", {"Fetch completed successfully!"}, true},
      {"/not-json", {"Fetch completed successfully!"}, true},
      {"/no-key", {"Fetch completed successfully!"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    bc::PrefStore::instance().remove_all();
    ServiceController* hub = start_hub(server.url(c.path));
    // Written before this test steps a frame, so it is in place when a record or the fallback is
    // applied.
    bc::PrefStore::instance().set_float("TimeShowAdDefault", 12);  // a previous launch's value
    until_fetch_ended();
    // With no fallback the flag should stay false, so this wait runs its full 0.3 seconds; it
    // gives a wrong late change time to show.
    service_test::pump(
        *world, [&] { return hub->ischeckS3; }, c.fallback ? 5 : 0.3);
    for (const auto& line : c.lines) EXPECT_TRUE(logged(line)) << line;
    EXPECT_FALSE(logged("thanh cong roi"));
    EXPECT_EQ(hub->ischeckS3, c.fallback);
    // jsonData's interval is 60; a failed fetch leaves the previous launch's 12 in force.
    EXPECT_FLOAT_EQ(bc::PrefStore::instance().get_float("TimeShowAdDefault"), c.fallback ? 60 : 12);
    if (c.fallback) {
      EXPECT_FALSE(bc::log::errors().empty()) << "the read or mapping error is logged";
    }
    // Each case needs a hub of its own, and the old one must be gone before the next start_hub.
    world.reset();
    service_test::clear_instances();
  }
}

TEST_F(RemoteConfig, ThrottleLogsItsEndTime) {
  start_hub(server.url("/429"));
  until_fetch_ended();
  // The throttle line is waited for separately, because the end-state line alone does not show
  // that it has been written.
  service_test::pump(
      *world, [] { return logged_prefix("Fetch throttled until "); }, 2);
  const auto now = std::chrono::system_clock::now();
  // The clock is read after the reply, so the seconds may differ from the logged ones. Of
  // "2026-12-24 00:02:00" the first 15 characters keep "2026-12-24 00:0".
  const std::string expected_prefix =
      "Fetch throttled until " +
      bc::sdk::HttpRemoteConfig::throttle_end("120", now).substr(0, 15);  // to the ten minutes
  EXPECT_TRUE(logged_prefix(expected_prefix)) << expected_prefix;
  EXPECT_FALSE(logged("Fetch failed for unknown reason"));
}

TEST_F(RemoteConfig, ThrottleEndReadsSecondsAndDates) {
  const auto t0 = std::chrono::system_clock::from_time_t(1798070400);  // 2026-12-24 00:00:00 UTC
  EXPECT_EQ(bc::sdk::HttpRemoteConfig::throttle_end("120", t0), "2026-12-24 00:02:00");
  EXPECT_EQ(bc::sdk::HttpRemoteConfig::throttle_end("Thu, 24 Dec 2026 10:30:00 GMT", t0), "2026-12-24 10:30:00");
  // Text that is neither a number nor a date gives one minute from t0. The 120 above gives two,
  // and the full date is taken as it stands, without t0.
  EXPECT_EQ(bc::sdk::HttpRemoteConfig::throttle_end("soon", t0), "2026-12-24 00:01:00");
}

TEST_F(RemoteConfig, UnusableEndpointReportsOnceAndAppliesNothing) {
  // Three ways to have no usable server: no address, a scheme that is not fetched, and a port
  // where nothing answers. Each has its own status, and none gets as far as fetching.
  struct Case {
    std::string endpoint;
    int status;
    bool error_line;  // no endpoint at all is a build's choice: an ordinary line
  } cases[] = {{"", 3, false}, {"ftp://127.0.0.1/config", 2, true}, {"http://127.0.0.1:9/config", 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint);
    ServiceController* hub = start_hub(c.endpoint);
    service_test::pump(
        *world, [] { return service_test::logged_prefix("Could not resolve all dependencies"); }, 10);
    // Half a second of further frames, so that a report repeated per frame would push the count
    // below past 1.
    for (int i = 0; i < 30; ++i) world->step_frame(1.0 / 60);
    EXPECT_EQ(hub->dependencyStatus(), c.status);
    EXPECT_EQ(service_test::count_logged_prefix("Could not resolve all dependencies"), 1);
    EXPECT_EQ(bc::log::errors().size(), c.error_line ? 1u : 0u) << game_test::error_lines();
    EXPECT_FALSE(logged("Fetching data..."));
    EXPECT_EQ(logged(ServiceController::kNoEndpointLine), c.endpoint.empty()) << "told why, only when it is so";
    EXPECT_FALSE(hub->ischeckS3);
    world.reset();
    service_test::clear_instances();
  }
}

TEST_F(RemoteConfig, StalledServerNeitherHoldsFramesNorQuit) {
  ServiceController* hub = start_hub(server.url("/stall"));
  // Three seconds of wall time with the request hanging: the frames go on all the while.
  const int frames = service_test::pump(
      *world, [] { return false; }, 3);
  EXPECT_TRUE(logged("Fetching data..."));
  EXPECT_FALSE(logged("Fetch encountered an error.")) << "the server is still stalling";
  // Over 3 seconds this asks for more than 100 frames a second, which a frame step that waited on
  // the request could not reach.
  EXPECT_GT(frames, 300) << "frames ran while the request hung";
  EXPECT_FALSE(hub->ischeckS3);
  // Quitting cancels the request instead of waiting out the stall.
  const auto t0 = std::chrono::steady_clock::now();
  // The timed part covers both the world's end and the service shutdown, as either could block on
  // the request.
  world.reset();
  bc::sdk::shutdown_services();
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Five seconds is well under the ten-second cut and the 20-second stall, so passing means that
  // the request was canceled and did not run out by itself.
  EXPECT_LT(waited, 5.0) << "quit waited for the stalled request";
  EXPECT_TRUE(logged("Fetch canceled."));
}

TEST_F(RemoteConfig, WholeRequestIsCutAtTenSeconds) {
  ServiceController* hub = start_hub(server.url("/stall"));
  // The wait of 18 seconds lies between the client's cut at 10 and the server's answer at 20, so
  // an end seen here must come from the client.
  until_fetch_ended(18);
  EXPECT_TRUE(logged("Fetch encountered an error."));
  EXPECT_TRUE(logged("Fetch failed for unknown reason"));
  EXPECT_FALSE(hub->ischeckS3);
}

}  // namespace
