/*
 * Downloads a JSON document and serves text values out of it. A fetch passes through finish(),
 * which records the outcome and stores a good body as fetched; activate() then moves that body to
 * the active slot, the only one get_string() reads. Until activate() runs, readers keep seeing the
 * former values. The mutex guards the status, both bodies and the transfer handles, because
 * completions arrive from the transfer's worker.
 */
#include "engine/sdk/http_remote_config.h"

#include <ctime>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace bc::sdk {

HttpRemoteConfig::HttpRemoteConfig(std::string endpoint, net::HttpLimits limits)
    : endpoint_(std::move(endpoint)), limits_(limits) {}

HttpRemoteConfig::~HttpRemoteConfig() {
  cancel();
  // The completions use this object: wait for them (a cancelled transfer ends within a poll tick).
  for (const net::TransferPtr& t : {check_, transfer_})
    while (t && !t->done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void HttpRemoteConfig::check_and_fix_dependencies(std::function<void(DependencyStatus)> done) {
  // A missing or malformed endpoint is answered directly on the calling thread, before any
  // transfer is started.
  if (endpoint_.empty()) {
    done(DependencyStatus::UnavailableMissing);
    return;
  }
  if (!net::is_web_url(endpoint_)) {
    done(DependencyStatus::UnavailableInvalid);
    return;
  }
  // Reachable: a connection to the endpoint's host opens; the fetch judges the answer.
  net::HttpRequest req{endpoint_, "GET", {}, {}, limits_};
  req.connect_only = true;
  std::lock_guard lock(mutex_);
  check_ = net::start(std::move(req), [done = std::move(done)](const net::HttpResponse& r) {
    done(r.error == net::HttpError::None ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
  });
}

// The cache age is ignored: each call goes to the server.
void HttpRemoteConfig::fetch(double, std::function<void(TaskEnd)> done) {
  std::lock_guard lock(mutex_);
  // Back to Pending, so info() does not show the previous fetch's result while this one runs. The
  // stored bodies stay as they are.
  info_ = FetchInfo{};
  net::HttpRequest req{endpoint_, "GET", {}, {"Accept: application/json"}, limits_};
  // Started with the mutex held. finish() locks the same non-recursive mutex, so the completion
  // must not run on this thread inside start().
  transfer_ =
      net::start(std::move(req), [this, done = std::move(done)](const net::HttpResponse& r) { finish(r, done); });
}

void HttpRemoteConfig::finish(const net::HttpResponse& r, const std::function<void(TaskEnd)>& done) {
  TaskEnd end;
  {
    // The lock ends before done is called, so done may itself call info() or activate() without
    // deadlocking.
    std::lock_guard lock(mutex_);
    if (r.error == net::HttpError::Cancelled) {
      info_.last_fetch_status = LastFetchStatus::Failure;
      info_.last_fetch_failure_reason = FetchFailureReason::Error;
      end = TaskEnd::Canceled;
    } else if (r.error == net::HttpError::None && r.status == 429) {
      // Handled ahead of the general failure branch, since a 429 also records when the throttle
      // ends.
      info_.last_fetch_status = LastFetchStatus::Failure;
      info_.last_fetch_failure_reason = FetchFailureReason::Throttled;
      info_.throttled_end_time = throttle_end(r.retry_after, std::chrono::system_clock::now());
      end = TaskEnd::Faulted;
    } else if (!r.ok()) {
      info_.last_fetch_status = LastFetchStatus::Failure;
      info_.last_fetch_failure_reason = FetchFailureReason::Error;
      end = TaskEnd::Faulted;
    } else {
      info_.last_fetch_status = LastFetchStatus::Success;
      // The body is stored unparsed. A malformed document still ends as Completed and only shows
      // up as an error in get_string().
      fetched_body_ = r.body;
      end = TaskEnd::Completed;
    }
  }
  if (done) done(end);
}

FetchInfo HttpRemoteConfig::info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

void HttpRemoteConfig::activate() {
  std::lock_guard lock(mutex_);
  if (fetched_body_) active_body_ = std::move(fetched_body_);
  // Moving from an optional leaves it engaged with a moved-from string. Without this reset a
  // second activate() would put that leftover over the active values.
  fetched_body_.reset();
}

std::string HttpRemoteConfig::get_string(const std::string& key) const {
  std::string body;
  {
    std::lock_guard lock(mutex_);
    if (!active_body_) throw RemoteConfigError("remote config: no values are active (nothing fetched yet)");
    // Copies the text under the lock so that parsing, which is repeated on each call, runs without
    // blocking the worker.
    body = *active_body_;
  }
  // With exceptions switched off, bad JSON comes back as a discarded value, which the next test
  // turns into a RemoteConfigError.
  auto doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    throw RemoteConfigError("remote config: the answer of " + endpoint_ + " is not a JSON object");
  auto entries = doc.find("entries");
  if (entries == doc.end() || !entries->is_object())
    throw RemoteConfigError("remote config: the answer of " + endpoint_ + " has no \"entries\" object");
  auto value = entries->find(key);
  if (value == entries->end()) throw RemoteConfigError("remote config: no entry \"" + key + "\"");
  if (!value->is_string()) throw RemoteConfigError("remote config: the entry \"" + key + "\" is not a text");
  return value->get<std::string>();
}

void HttpRemoteConfig::cancel() {
  std::lock_guard lock(mutex_);
  if (check_) check_->cancel();
  if (transfer_) transfer_->cancel();
}

std::string HttpRemoteConfig::throttle_end(std::string_view retry_after, std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  std::string v(retry_after);
  system_clock::time_point end = now + seconds(60);
  // At most nine digits are accepted, so stol cannot overflow. "120" ends the throttle two minutes
  // after now; a ten-digit number falls to the date branch, fails there and keeps the 60 seconds.
  if (!v.empty() && v.find_first_not_of("0123456789") == std::string::npos && v.size() < 10) {
    end = now + seconds(std::stol(v));
  } else if (!v.empty()) {
    std::tm tm{};
    std::istringstream in(v);
    in >> std::get_time(&tm, "%a, %d %b %Y %H:%M:%S");
    // timegm reads the fields as UTC, where mktime would apply the local zone. A failed parse
    // leaves the default end in place.
    if (!in.fail()) end = system_clock::from_time_t(timegm(&tm));
  }
  const std::time_t t = system_clock::to_time_t(end);
  std::tm utc{};
  gmtime_r(&t, &utc);
  std::ostringstream out;
  out << std::put_time(&utc, "%Y-%m-%d %H:%M:%S");
  return out.str();
}

}  // namespace bc::sdk
