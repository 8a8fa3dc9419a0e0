#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine/net/http.h"

namespace {

class Server {
 public:
  Server() {
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() {
    server.stop();
    thread.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  httplib::Server server;
  int port = 0;
  std::thread thread;
};

void wait_done(const bc::net::TransferPtr& t) {
  while (!t->done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Http, LimitsAndErrorsAreToldApart) {
  Server s;
  s.server.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
  s.server.Get("/big", [](const httplib::Request&, httplib::Response& r) { r.set_content(std::string(2000, 'x'), "text/plain"); });
  s.server.Get("/hop", [](const httplib::Request& q, httplib::Response& r) {
    const int n = std::stoi(q.get_param_value("n"));
    if (n > 0) r.set_redirect("/hop?n=" + std::to_string(n - 1));
    else r.set_content("landed", "text/plain");
  });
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
    std::vector<bc::net::TransferPtr> ts;
    for (int i = 0; i < 3; ++i) { bc::net::HttpRequest q; q.url = s.url("/ok"); ts.push_back(bc::net::start(q)); }
    for (auto& t : ts) wait_done(t);
    for (auto& t : ts) EXPECT_EQ(t->response().body, "hello");
  }
  bc::net::shutdown();
  EXPECT_EQ(bc::net::transfers_in_flight(), 0u);
}

TEST(Http, ShutdownCancelsAStalledTransfer) {
  std::atomic<bool> release{false};  // outlives the server, whose handler thread reads it
  Server s;
  s.server.Get("/stall", [&](const httplib::Request&, httplib::Response& r) {
    for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r.set_content("late", "text/plain");
  });
  bc::net::HttpRequest q;
  q.url = s.url("/stall");
  auto t = bc::net::start(q);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto t0 = std::chrono::steady_clock::now();
  bc::net::shutdown();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
  ASSERT_TRUE(t->done());
  EXPECT_EQ(t->response().error, bc::net::HttpError::Cancelled);
  release = true;
}

}  // namespace
