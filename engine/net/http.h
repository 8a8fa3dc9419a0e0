#pragma once
// Web requests with libcurl, each on its own worker thread, so the frame loop never waits on
// the network. Every request has limits (connect and whole-request timeouts, a body cap, a few
// redirects, http and https only, TLS verified) and can be cancelled; shutdown() cancels what
// is in flight at quit and joins the workers, which stop within one poll tick (~50 ms).
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bc::net {

struct HttpLimits {
  long connect_timeout_ms = 5000;
  long total_timeout_ms = 10000;
  std::size_t max_body_bytes = 1u << 20;
  long max_redirects = 3;
};

enum class HttpError { None, BadUrl, Connect, Timeout, TooLarge, TooManyRedirects, Cancelled, Transport };

[[nodiscard]] std::string_view to_string(HttpError e);

struct HttpRequest {
  std::string url;
  std::string method = "GET";        // GET or POST
  std::string body;                  // POST body
  std::vector<std::string> headers;  // "Name: value"
  HttpLimits limits;
  /// Only open the connection (a reachability check); nothing is sent.
  bool connect_only = false;
};

struct HttpResponse {
  long status = 0;  // HTTP status; 0 when no answer came
  std::string body;
  std::string retry_after;  // the Retry-After header, as sent
  std::string content_type;
  HttpError error = HttpError::None;
  std::string error_text;  // what went wrong, for the log
  /// A complete answer with a 2xx status.
  [[nodiscard]] bool ok() const { return error == HttpError::None && status >= 200 && status < 300; }
};

/// True for "http://..." and "https://..." (case-insensitive scheme), the only addresses the
/// game fetches or opens.
[[nodiscard]] bool is_web_url(std::string_view url);

/// Runs one request on the calling thread; stops early when *cancel becomes true.
[[nodiscard]] HttpResponse perform(const HttpRequest& request, const std::atomic<bool>* cancel = nullptr);

/// One request running on a worker thread. Thread-safe.
class Transfer {
 public:
  [[nodiscard]] bool done() const { return done_.load(std::memory_order_acquire); }
  /// The answer; valid once done() is true.
  [[nodiscard]] const HttpResponse& response() const { return response_; }
  /// Asks the worker to stop; the response then carries HttpError::Cancelled.
  void cancel() { cancel_.store(true, std::memory_order_release); }
  [[nodiscard]] bool cancelled() const { return cancel_.load(std::memory_order_acquire); }

 private:
  friend struct TransferRunner;
  std::atomic<bool> done_{false};
  std::atomic<bool> cancel_{false};
  HttpResponse response_;
};

using TransferPtr = std::shared_ptr<Transfer>;

/// Starts a request on a new worker thread. on_done, when given, runs on that worker thread
/// after the response is stored (and before done() turns true); keep it to recording results.
TransferPtr start(HttpRequest request, std::function<void(const HttpResponse&)> on_done = {});

/// Transfers started and not yet reaped (running or finished but not joined).
[[nodiscard]] std::size_t transfers_in_flight();

/// Cancels every transfer in flight and joins the workers. Called at quit; start() works
/// again afterwards (tests).
void shutdown();

}  // namespace bc::net
