#pragma once
// A loopback HTTP server on 127.0.0.1 that a test starts and stops; handlers that stall poll
// `stall`, which ends when the server stops, so no handler outlives the test's own state.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace test_support {

class LoopbackServer {
 public:
  LoopbackServer() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() { stop(); }
  void stop() {
    stopping = true;
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  [[nodiscard]] std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  /// Sleeps up to `seconds` in small steps, ending early when the server stops.
  void stall(double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  httplib::Server server;
  std::atomic<bool> stopping{false};

 private:
  int port_ = 0;
  std::thread thread_;
};

}  // namespace test_support
