/*
 * Records each event in a local file and, if a collector is set, queues the same line for a worker
 * thread that posts batches. log_event feeds the queue and wakes post_loop; mutex_ guards the
 * queue, the counters and stopping_, and is released during file and network work. Without a
 * collector there is no thread and nothing is queued. Events still queued at destruction are not
 * posted.
 */
#include "engine/sdk/analytics.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/log.h"

namespace bc::sdk {
namespace {

// Four 32-bit values at eight hex digits each make 32 characters, plus the terminating zero.
std::string new_launch_id() {
  std::random_device rd;
  char buf[33];
  std::snprintf(buf, sizeof buf, "%08x%08x%08x%08x", rd(), rd(), rd(), rd());
  return buf;
}

std::string utc_now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  // Milliseconds within the current second: a count of 1234567 leaves 567.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace

JsonlAnalytics::JsonlAnalytics(std::filesystem::path file, std::string collector, net::HttpLimits limits)
    : file_(std::move(file)), collector_(std::move(collector)), limits_(limits), launch_id_(new_launch_id()) {
  // Started in the body, once every member the thread uses has been constructed.
  if (!collector_.empty()) worker_ = std::thread([this] { post_loop(); });
}

JsonlAnalytics::~JsonlAnalytics() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the worker cannot test the flag, miss the change and then sleep
    // through the notification.
    stopping_ = true;
  }
  cancel_ = true;
  wake_.notify_all();
  // The worker uses this object's members, so it must end before they are destroyed.
  if (worker_.joinable()) worker_.join();
}

void JsonlAnalytics::log_event(std::string_view name) {
  // dump() without an indent stays on one line and escapes line breaks in the name, which keeps
  // one event per line.
  const std::string line = nlohmann::json{{"name", name}, {"time", utc_now()}, {"launch", launch_id_}}.dump();
  // The local copy first: a small append, kept whatever the collector does.
  if (std::FILE* f = std::fopen(file_.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  } else {
    log::error("analytics: cannot append to ", file_.string());
  }
  if (collector_.empty()) return;
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kQueueLimit) {
      queue_.pop_front();  // the oldest goes; the file still has it
      ++dropped_;
    }
    queue_.push_back(line);
  }
  wake_.notify_one();
}

void JsonlAnalytics::post_loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) break;
    const std::size_t n = std::min(queue_.size(), kBatchSize);
    std::string body = "{\"events\":[";
    // Queued entries are already JSON objects, so commas are enough to join them. They are copied,
    // not taken out, as a failed post needs them again.
    for (std::size_t i = 0; i < n; ++i) body += (i ? "," : "") + queue_[i];
    body += "]}";
    // log_event needs this mutex, so holding it during the request would make logging wait for the
    // network.
    lock.unlock();
    net::HttpRequest req{collector_, "POST", body, {"Content-Type: application/json"}, limits_};
    const net::HttpResponse r = net::perform(req, &cancel_);
    lock.lock();
    if (r.ok()) {
      const std::size_t sent = std::min(n, queue_.size());  // drops while posting took from the front
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(sent));
      posted_ += sent;
    } else {
      // Collector down: keep the batch and try again a little later.
      wake_.wait_for(lock, std::chrono::seconds(5), [&] { return stopping_; });
    }
  }
}

std::size_t JsonlAnalytics::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}
std::size_t JsonlAnalytics::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}
std::size_t JsonlAnalytics::posted() const {
  std::lock_guard lock(mutex_);
  return posted_;
}

}  // namespace bc::sdk
