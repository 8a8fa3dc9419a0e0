#include "engine/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <thread>
#include <utility>

namespace bc::net {
namespace {

struct Sink {
  HttpResponse* out;
  std::size_t cap;
  bool over_cap = false;
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto* s = static_cast<Sink*>(user);
  const size_t bytes = size * n;
  if (s->out->body.size() + bytes > s->cap) {
    s->over_cap = true;
    return 0;  // aborts the transfer with a write error
  }
  s->out->body.append(data, bytes);
  return bytes;
}

std::string trimmed(std::string_view v) {
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  return std::string(v);
}

bool header_is(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

size_t on_header(char* data, size_t size, size_t n, void* user) {
  auto* r = static_cast<HttpResponse*>(user);
  std::string_view line(data, size * n);
  // A redirect's headers come before the final answer's: keep the last of each.
  if (line.starts_with("HTTP/")) r->retry_after.clear();
  if (header_is(line, "retry-after")) r->retry_after = trimmed(line.substr(12));
  if (header_is(line, "content-type")) r->content_type = trimmed(line.substr(13));
  return size * n;
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpError classify(CURLcode code, bool over_cap) {
  if (over_cap) return HttpError::TooLarge;
  switch (code) {
    case CURLE_OK:
      return HttpError::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpError::BadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return HttpError::Connect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::Timeout;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpError::TooLarge;
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpError::TooManyRedirects;
    default:
      return HttpError::Transport;
  }
}

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<TransferPtr, std::thread>> running;

  void reap_finished() {
    std::vector<std::pair<TransferPtr, std::thread>> keep, finished;
    {
      std::lock_guard lock(mutex);
      for (auto& e : running) (e.first->done() ? finished : keep).push_back(std::move(e));
      running.swap(keep);
    }
    for (auto& e : finished) e.second.join();
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::string_view to_string(HttpError e) {
  switch (e) {
    case HttpError::None:
      return "none";
    case HttpError::BadUrl:
      return "not an http or https address";
    case HttpError::Connect:
      return "could not connect";
    case HttpError::Timeout:
      return "timed out";
    case HttpError::TooLarge:
      return "body over the size cap";
    case HttpError::TooManyRedirects:
      return "too many redirects";
    case HttpError::Cancelled:
      return "cancelled";
    case HttpError::Transport:
      return "transfer failed";
  }
  return "unknown";
}

bool is_web_url(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

HttpResponse perform(const HttpRequest& req, const std::atomic<bool>* cancel) {
  HttpResponse out;
  if (!is_web_url(req.url)) {
    out.error = HttpError::BadUrl;
    out.error_text = "\"" + req.url + "\" is not an http or https address";
    return out;
  }
  global_init();
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    out.error = HttpError::Transport;
    out.error_text = "libcurl could not start a request";
    return out;
  }
  Sink sink{&out, req.limits.max_body_bytes};
  char error_buffer[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  for (const auto& h : req.headers) headers = curl_slist_append(headers, h.c_str());

  curl_easy_setopt(easy, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, req.limits.connect_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, req.limits.total_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req.limits.max_body_bytes));
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, req.limits.max_redirects);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "bonecrash/1");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &out);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
  if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (req.connect_only) curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
  if (req.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, req.body.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  }

  curl_multi_add_handle(multi, easy);
  int running = 1;
  bool cancelled = false;
  while (running > 0) {
    if (cancel && cancel->load(std::memory_order_acquire)) {
      cancelled = true;
      break;
    }
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    if (running > 0) curl_multi_poll(multi, nullptr, 0, 50, nullptr);
  }
  CURLcode code = CURLE_OK;
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi, &left))
    if (m->msg == CURLMSG_DONE) code = m->data.result;

  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &out.status);
  if (cancelled) {
    out.error = HttpError::Cancelled;
    out.error_text = "cancelled";
  } else {
    out.error = classify(code, sink.over_cap);
    if (out.error == HttpError::TooLarge)
      out.error_text = "the answer is over " + std::to_string(req.limits.max_body_bytes) + " bytes";
    else if (out.error != HttpError::None)
      out.error_text = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
  }
  if (out.error != HttpError::None) out.body.clear();
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  curl_multi_cleanup(multi);
  curl_slist_free_all(headers);
  return out;
}

struct TransferRunner {
  static void run(const TransferPtr& t, const HttpRequest& req, const std::function<void(const HttpResponse&)>& done) {
    t->response_ = perform(req, &t->cancel_);
    if (done) done(t->response_);
    t->done_.store(true, std::memory_order_release);
  }
};

TransferPtr start(HttpRequest request, std::function<void(const HttpResponse&)> on_done) {
  Registry& r = registry();
  r.reap_finished();
  auto t = std::make_shared<Transfer>();
  std::thread worker([t, req = std::move(request), done = std::move(on_done)] { TransferRunner::run(t, req, done); });
  std::lock_guard lock(r.mutex);
  r.running.emplace_back(t, std::move(worker));
  return t;
}

std::size_t transfers_in_flight() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.running.size();
}

void shutdown() {
  Registry& r = registry();
  std::vector<std::pair<TransferPtr, std::thread>> all;
  {
    std::lock_guard lock(r.mutex);
    all.swap(r.running);
  }
  for (auto& [t, _] : all) t->cancel();
  for (auto& [_, th] : all) th.join();
}

}  // namespace bc::net
