#pragma once
// Analytics events. The desktop provider appends each event as one JSON line to a local file
// ({"name", "time", "launch"}) at once, and, when a collector address is set, posts them in
// batches from a worker thread with a bounded queue: logging never blocks on the network, and
// the local copy is written whether or not the collector answers.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/net/http.h"

namespace bc::sdk {

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void log_event(std::string_view name) = 0;
  /// The standard event for the app being opened.
  void log_app_open() { log_event("app_open"); }
};

class JsonlAnalytics : public Analytics {
 public:
  static constexpr std::size_t kQueueLimit = 512;
  static constexpr std::size_t kBatchSize = 32;

  /// file: where the lines go; collector: an http(s) address to post batches to, or empty.
  JsonlAnalytics(std::filesystem::path file, std::string collector, net::HttpLimits limits = {});
  ~JsonlAnalytics() override;

  void log_event(std::string_view name) override;

  [[nodiscard]] const std::string& launch_id() const { return launch_id_; }
  /// Events waiting for the collector, and events dropped because the queue was full.
  [[nodiscard]] std::size_t queued() const;
  [[nodiscard]] std::size_t dropped() const;
  [[nodiscard]] std::size_t posted() const;

 private:
  void post_loop();

  std::filesystem::path file_;
  std::string collector_;
  net::HttpLimits limits_;
  std::string launch_id_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  std::size_t dropped_ = 0, posted_ = 0;
  bool stopping_ = false;
  std::atomic<bool> cancel_{false};
  std::thread worker_;
};

}  // namespace bc::sdk
