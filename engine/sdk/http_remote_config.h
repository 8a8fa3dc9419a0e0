#pragma once
// The desktop remote configuration: a GET of an http(s) endpoint that answers
// {"entries": {KEY: TEXT, ...}}. Runs on a worker thread with the net room's limits; a 429
// answer throttles until its Retry-After; every other failure (status, timeout, size cap,
// redirect loop) is a failed fetch with reason Error.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/net/http.h"
#include "engine/sdk/remote_config.h"

namespace bc::sdk {

class HttpRemoteConfig : public RemoteConfig {
 public:
  explicit HttpRemoteConfig(std::string endpoint, net::HttpLimits limits = {});
  ~HttpRemoteConfig() override;

  void check_and_fix_dependencies(std::function<void(DependencyStatus)> done) override;
  void fetch(double cache_seconds, std::function<void(TaskEnd)> done) override;
  [[nodiscard]] FetchInfo info() const override;
  void activate() override;
  [[nodiscard]] std::string get_string(const std::string& key) const override;
  void cancel() override;

  [[nodiscard]] const std::string& endpoint() const { return endpoint_; }

  /// "YYYY-MM-DD HH:MM:SS" (UTC) when a throttle that began at `now` with this Retry-After
  /// value ends: delay seconds or an HTTP date; 60 s when the value cannot be read.
  [[nodiscard]] static std::string throttle_end(std::string_view retry_after,
                                                std::chrono::system_clock::time_point now);

 private:
  void finish(const net::HttpResponse& r, const std::function<void(TaskEnd)>& done);

  std::string endpoint_;
  net::HttpLimits limits_;
  mutable std::mutex mutex_;
  FetchInfo info_;
  std::optional<std::string> fetched_body_;  // last good answer, not yet active
  std::optional<std::string> active_body_;
  net::TransferPtr check_;
  net::TransferPtr transfer_;
};

}  // namespace bc::sdk
