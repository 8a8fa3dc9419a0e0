/*
 * Checks the HTTP client against a loopback server, both through the blocking perform() and
 * through start(), which hands back a transfer to poll. A response is read only once its transfer
 * reports done. The last two tests end with shutdown(), which must leave nothing in flight and
 * must not wait for a slow server.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine/net/http.h"
#include "support/loopback_server.h"

namespace {

using Server = test_support::LoopbackServer;

// Polls without a deadline, so it suits only transfers that are sure to end.
void wait_done(const bc::net::TransferPtr& t) {
  while (!t->done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Http, LimitsAndErrorsAreToldApart) {
  Server s;
  s.server.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
  s.server.Get("/big", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(std::string(2000, 'x'), "text/plain");
  });
  s.server.Get("/hop", [](const httplib::Request& q, httplib::Response& r) {
    // Counts down by redirecting to itself: n=3 takes three redirects and lands, while n=4 would
    // need a fourth and is expected to be refused.
    const int n = std::stoi(q.get_param_value("n"));
    if (n > 0)
      r.set_redirect("/hop?n=" + std::to_string(n - 1));
    else
      r.set_content("landed", "text/plain");
  });
  // The first address is fine and only the redirect's target is not, so the scheme has to be
  // checked again at each hop.
  s.server.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
  struct Case {
    std::string url;
    bc::net::HttpError error;
    std::string body;
  } cases[] = {
      {s.url("/ok"), bc::net::HttpError::None, "hello"},
      {s.url("/big"), bc::net::HttpError::TooLarge, ""},
      {s.url("/hop?n=3"), bc::net::HttpError::None, "landed"},
      {s.url("/hop?n=4"), bc::net::HttpError::TooManyRedirects, ""},
      {s.url("/to-file"), bc::net::HttpError::BadUrl, ""},
      {"file:///etc/passwd", bc::net::HttpError::BadUrl, ""},
      {"http://127.0.0.1:9/", bc::net::HttpError::Connect, ""},
  };
  for (const Case& c : cases) {
    bc::net::HttpRequest req;
    req.url = c.url;
    // The 2000 byte answer of /big exceeds this, and its expected body is empty, not the first
    // 1000 bytes.
    req.limits.max_body_bytes = 1000;
    const auto r = bc::net::perform(req);
    EXPECT_EQ(r.error, c.error) << c.url << ": " << r.error_text;
    EXPECT_EQ(r.body, c.body) << c.url;
  }
}

TEST(Http, ManyTransfersComeAndGo) {
  Server s;
  s.server.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
  for (int round = 0; round < 20; ++round) {
    // The handles go away at the end of each round, so transfers are created and released twenty
    // times over.
    std::vector<bc::net::TransferPtr> ts;
    for (int i = 0; i < 3; ++i) {
      bc::net::HttpRequest q;
      q.url = s.url("/ok");
      ts.push_back(bc::net::start(q));
    }
    for (auto& t : ts) wait_done(t);
    for (auto& t : ts) EXPECT_EQ(t->response().body, "hello");
  }
  bc::net::shutdown();
  EXPECT_EQ(bc::net::transfers_in_flight(), 0u);
}

TEST(Http, ShutdownCancelsAStalledTransfer) {
  Server s;
  s.server.Get("/stall", [&](const httplib::Request&, httplib::Response& r) {
    s.stall(10);
    r.set_content("late", "text/plain");
  });
  bc::net::HttpRequest q;
  q.url = s.url("/stall");
  auto t = bc::net::start(q);
  // Gives the request time to reach the stalling handler, so that shutdown() meets a transfer
  // under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto t0 = std::chrono::steady_clock::now();
  bc::net::shutdown();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
  // Checked without waiting: the transfer is already complete when shutdown() returns, and its
  // handle stays readable.
  ASSERT_TRUE(t->done());
  EXPECT_EQ(t->response().error, bc::net::HttpError::Cancelled);
}

}  // namespace
