// The entry point of librebound-http.so: HttpClient's worker on libcurl (engine/platform/http/Http.h).
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/platform/http/HttpTransport.h"

namespace rebound {

namespace {

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl did not start");
  });
}

std::string Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// Retry-After is either a number of seconds or an HTTP date; anything else reads as absent.
double RetryAfterSeconds(const std::string& value) {
  long long seconds = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (ec == std::errc() && end == value.data() + value.size()) return seconds < 0 ? -1 : double(seconds);
  const time_t when = curl_getdate(value.c_str(), nullptr);
  if (when < 0) return -1;
  return std::max(0.0, std::difftime(when, std::time(nullptr)));
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// One request on its way: the easy handle and everything libcurl points into while it runs.
struct Transfer {
  HttpRequest request;
  HttpTransport::Finished finished;
  HttpResponse response;
  bool timedOut = false;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  bool tooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const size_t n = size * count;
    if (t.response.body.size() + n > t.request.maxBodyBytes) {
      t.tooLarge = true;
      return 0;  // stops the transfer with a write error
    }
    t.response.body.append(data, n);
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) t.response.retryAfterSeconds = -1;  // a new answer (after a 100)
    if (StartsWithNoCase(line, "retry-after:"))
      t.response.retryAfterSeconds = RetryAfterSeconds(Trim(line.substr(12)));
    return size * count;
  }

  // Empty when the handle is ready, else why the request cannot go out.
  std::string Prepare() {
    easy = curl_easy_init();
    if (!easy) return "cannot start a transfer";
    for (const auto& [name, value] : request.headers) {
      if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
        return "a request header is malformed";
      headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip for a body
    const long timeoutMs = std::max(1L, static_cast<long>(HttpTimeoutSeconds(request) * 1000));
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Each request on a connection of its own, closed after its answer: a server may send bytes
    // after its answer (a second answer to one request), and a reused connection would hand
    // them to the next request as its answer. Whether more is on its way cannot be known when
    // the connection would be handed on, so none is.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "rebound");
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    if (request.method == HttpRequest::Method::Post) {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    return {};
  }

  void Finish(CURLcode code) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    timedOut = code == CURLE_OPERATION_TIMEDOUT;
    if (tooLarge || code == CURLE_FILESIZE_EXCEEDED)
      response.error = "the answer is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    else if (code != CURLE_OK)
      response.error = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
    if (!response.error.empty()) {
      response.status = 0;
      response.body.clear();
      response.retryAfterSeconds = -1;
    }
  }
};

// The worker thread and its multi handle. Transfers are handed over under the lock; everything
// else here is the worker's own until it has ended.
class Worker final : public HttpTransport {
 public:
  Worker() : multi_(curl_multi_init()) {
    if (!multi_) throw std::runtime_error("libcurl: cannot make a multi handle");
    thread_ = std::thread([this] { Run(); });
  }
  ~Worker() override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    for (auto& [easy, t] : running_) curl_multi_remove_handle(multi_, easy);
    running_.clear();  // aborted: their `done` is never called
    incoming_.clear();
    curl_multi_cleanup(multi_);
  }

  void Add(HttpRequest request, Finished finished) override {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->finished = std::move(finished);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      incoming_.push_back(std::move(t));
    }
    curl_multi_wakeup(multi_);
  }

 private:
  void Run() {
    for (;;) {
      std::deque<std::unique_ptr<Transfer>> added;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        added.swap(incoming_);
      }
      for (auto& t : added) Start(std::move(t));
      int stillRunning = 0;
      curl_multi_perform(multi_, &stillRunning);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        const CURLcode code = msg->data.result;
        const auto it = running_.find(msg->easy_handle);
        curl_multi_remove_handle(multi_, msg->easy_handle);
        if (it == running_.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        running_.erase(it);
        t->Finish(code);
        Deliver(*t);
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void Start(std::unique_ptr<Transfer> t) {
    if (std::string why = t->Prepare(); !why.empty()) {
      t->response.error = std::move(why);
      Deliver(*t);
      return;
    }
    if (curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
      t->response.error = "cannot start a transfer";
      Deliver(*t);
      return;
    }
    CURL* easy = t->easy;
    running_[easy] = std::move(t);
  }

  // Only the answer crosses over; the handle ends with the transfer, here.
  static void Deliver(Transfer& t) { t.finished(std::move(t.response), t.timedOut); }

  CURLM* multi_;
  std::mutex mutex_;
  bool stop_ = false;                                   // under mutex_
  std::deque<std::unique_ptr<Transfer>> incoming_;      // under mutex_
  std::map<CURL*, std::unique_ptr<Transfer>> running_;  // worker thread only (until it ends)
  std::thread thread_;
};

}  // namespace
}  // namespace rebound

extern "C" rebound::HttpTransport* rebound_open_http_transport() {
  rebound::GlobalInitOnce();
  return new rebound::Worker();
}

// The same entry for a program that links this part in (engine/platform/Module.h).
extern "C" void* const rebound_linked_http_transport = reinterpret_cast<void*>(&rebound_open_http_transport);
