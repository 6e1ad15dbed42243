#include "engine/platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "engine/core/MainThreadQueue.h"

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

}  // namespace

std::string UrlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A lockstep request's answer: the worker hands it over, the main thread waits for it.
class LockstepAnswer {
 public:
  void Set(HttpResponse r) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      response_ = std::move(r);
    }
    ready_.notify_all();
  }
  HttpResponse Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return response_.has_value(); });
    return *response_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<HttpResponse> response_;
};

// One request on its way: the easy handle and everything libcurl points into while it runs.
struct Transfer {
  HttpRequest request;
  HttpClient::Done done;
  std::shared_ptr<LockstepAnswer> lockstep;  // set instead of `done` in lockstep
  HttpResponse response;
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
    // A time-out that is not a positive number (NaN, negative) would leave the transfer unbounded.
    const double seconds = request.timeoutSeconds > 0 ? std::min(request.timeoutSeconds, 86400.0) : 30.0;
    const long timeoutMs = std::max(1L, static_cast<long>(seconds * 1000));
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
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
class HttpClient::Worker {
 public:
  using Deliver = std::function<void(std::unique_ptr<Transfer>)>;

  explicit Worker(Deliver deliver) : deliver_(std::move(deliver)), multi_(curl_multi_init()) {
    if (!multi_) throw std::runtime_error("libcurl: cannot make a multi handle");
    thread_ = std::thread([this] { Run(); });
  }
  ~Worker() {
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

  void Add(std::unique_ptr<Transfer> t) {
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
        deliver_(std::move(t));
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void Start(std::unique_ptr<Transfer> t) {
    if (std::string why = t->Prepare(); !why.empty()) {
      t->response.error = std::move(why);
      deliver_(std::move(t));
      return;
    }
    if (curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
      t->response.error = "cannot start a transfer";
      deliver_(std::move(t));
      return;
    }
    CURL* easy = t->easy;
    running_[easy] = std::move(t);
  }

  Deliver deliver_;
  CURLM* multi_;
  std::mutex mutex_;
  bool stop_ = false;                                   // under mutex_
  std::deque<std::unique_ptr<Transfer>> incoming_;      // under mutex_
  std::map<CURL*, std::unique_ptr<Transfer>> running_;  // worker thread only (until it ends)
  std::thread thread_;
};

HttpClient::HttpClient(MainThreadQueue& queue) : queue_(queue), alive_(std::make_shared<int>(0)) {
  GlobalInitOnce();
  worker_ =
      std::make_unique<Worker>([&queue, alive = std::weak_ptr<int>(alive_)](std::unique_ptr<Transfer> t) {
        if (t->lockstep) return t->lockstep->Set(std::move(t->response));
        // Only the answer and the callback cross to the main thread; the handle ends here.
        queue.Post([alive, done = std::move(t->done), response = std::move(t->response)] {
          if (!alive.expired() && done) done(response);
        });
      });
}

HttpClient::~HttpClient() {
  alive_.reset();   // answers already posted are dropped
  worker_.reset();  // aborts what is still on the network
}

void HttpClient::Send(HttpRequest request, Done done) {
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  if (queue_.Lockstep()) {
    // Posted now, so it runs at the next frame's queue point and holds the frame there until the
    // worker has the answer: the transfer's time-out bounds the wait.
    t->lockstep = std::make_shared<LockstepAnswer>();
    queue_.Post([alive = std::weak_ptr<int>(alive_), answer = t->lockstep, done = std::move(done)] {
      if (alive.expired()) return;
      const HttpResponse response = answer->Wait();
      if (done) done(response);
    });
  } else {
    t->done = std::move(done);
  }
  worker_->Add(std::move(t));
}

}  // namespace rebound
