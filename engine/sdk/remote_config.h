#pragma once
// Remote configuration with its dependency check, as the game's service hub expects of an
// analytics and remote-configuration SDK: an asynchronous check, a fetch that ends cancelled,
// faulted or completed, a last-fetch status with its failure reason, activation, and values by
// key. Completions may run on a worker thread; keep them to recording what happened.
#include <functional>
#include <stdexcept>
#include <string>

namespace bc::sdk {

enum class DependencyStatus : int {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdateRequired = 5,
  UnavailableUpdating = 6,
  UnavailableOther = 7,
};

enum class TaskEnd { Canceled, Faulted, Completed };
enum class LastFetchStatus : int { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason : int { Unknown = 0, Throttled = 1, Error = 2 };

struct FetchInfo {
  LastFetchStatus last_fetch_status = LastFetchStatus::Pending;
  FetchFailureReason last_fetch_failure_reason = FetchFailureReason::Unknown;
  std::string throttled_end_time;  // UTC, "YYYY-MM-DD HH:MM:SS"; set when throttled
};

/// Raised by value reads that cannot be served: the platform's error.
class RemoteConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;
  /// Checks (and where it can, fixes) what the service needs; done gets the outcome.
  virtual void check_and_fix_dependencies(std::function<void(DependencyStatus)> done) = 0;
  /// Asks the server for fresh values; values cached for less than cache_seconds are fetched again.
  virtual void fetch(double cache_seconds, std::function<void(TaskEnd)> done) = 0;
  [[nodiscard]] virtual FetchInfo info() const = 0;
  /// Makes the last fetched values the active ones.
  virtual void activate() = 0;
  /// The active text under key; throws RemoteConfigError when there is none or it cannot be read.
  [[nodiscard]] virtual std::string get_string(const std::string& key) const = 0;
  /// Stops what is in flight (quit); its completion reports TaskEnd::Canceled.
  virtual void cancel() = 0;
};

}  // namespace bc::sdk
