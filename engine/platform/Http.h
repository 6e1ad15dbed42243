// HTTP client on libcurl, the one place the engine touches libcurl.
//
// Implements:
// - GET and POST to http:// and https:// addresses, with request headers and a request body;
// - one time-out per request for the whole transfer (the connection's own time-out is the same
//   or shorter), no redirects followed (a 3xx answer is delivered as it came: a redirect to another
//   host would carry the request's headers, passwords included, with it);
// - a cap on the answer's body: the transfer is stopped while it streams as soon as the body
//   would pass the cap (or at once when the server announces a longer Content-Length), so an
//   endless answer is never held in memory;
// - certificate checks of the peer and its host name (libcurl's defaults, set explicitly);
// - the answer's status code, its Retry-After header in seconds (a number of seconds or an HTTP
//   date; negative when absent or unreadable) and its body; a transport failure gives a clear
//   error text instead.
//
// Not implemented: cookies, proxies of our own choosing (libcurl's environment variables apply),
// compression, keep-alive control, upload streaming, progress.
//
// Threads: the transfers run on the client's own worker thread (one curl multi handle). Send
// returns at once; `done` is posted to the main-thread queue and so runs at the queue's point of a
// later frame, never from inside Send. With the queue in lockstep (headless runs) it runs at the
// next frame's queue point, which waits for the transfer to end (at most its time-out). Destroying the client
// aborts the transfers still running without waiting for the network, and any answer posted but not yet run
// is then dropped: `done` is called exactly once for each request unless the client is destroyed first.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rebound {

class MainThreadQueue;

struct HttpRequest {
  enum class Method { Get, Post };
  Method method = Method::Get;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // name, value
  std::string body;                                          // sent with POST
  double timeoutSeconds = 30;                                // the whole transfer; not a positive number: 30
  size_t maxBodyBytes = 1024 * 1024;
};

struct HttpResponse {
  std::string error;  // empty when an HTTP answer came back, whatever its status
  int status = 0;
  std::string body;
  double retryAfterSeconds = -1;
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

// Text with every byte outside [A-Za-z0-9-._~] percent-encoded, for query strings and form bodies.
std::string UrlEncode(const std::string& text);

class HttpClient {
 public:
  using Done = std::function<void(const HttpResponse&)>;

  explicit HttpClient(MainThreadQueue& queue);
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  void Send(HttpRequest request, Done done);

 private:
  class Worker;
  MainThreadQueue& queue_;
  std::shared_ptr<int> alive_;  // posted answers hold it weakly: gone, they are dropped
  std::unique_ptr<Worker> worker_;
};

}  // namespace rebound
