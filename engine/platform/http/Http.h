// HTTP client on libcurl, the one place the engine touches libcurl. The libcurl side is the
// module librebound-http.so (engine/platform/Module.h), opened on the first request: a run that asks
// nothing of the network never loads libcurl. A module that cannot be opened fails each request
// with a transport error naming it (`error` says why), answered as any other.
//
// Implements:
// - GET and POST to http:// and https:// addresses, with request headers and a request body;
// - one time-out per request for the whole transfer (the connection's own time-out is the same
//   or shorter), no redirects followed (a 3xx answer is delivered as it came: a redirect to another
//   host would carry the request's headers, passwords included, with it);
// - a cap on the answer's body: the transfer is stopped while it streams as soon as the body
//   would pass the cap (or at once when the server announces a longer Content-Length), so an
//   endless answer is never held in memory;
// - a connection of its own for each request, closed after the answer, so that nothing a server
//   sends beyond an answer can be taken as the answer to a later request;
// - certificate checks of the peer and its host name (libcurl's defaults, set explicitly);
// - the answer's status code, its Retry-After header in seconds (a number of seconds or an HTTP
//   date; negative when absent or unreadable) and its body; a transport failure gives a clear
//   error text instead.
//
// Not implemented: cookies, proxies of our own choosing (libcurl's environment variables apply),
// compression, keep-alive (connection reuse), upload streaming, progress.
//
// Threads: the transfers run on the client's own worker thread (one curl multi handle). Send
// returns at once; `done` is posted to the main-thread queue and so runs at the queue's point of a
// later frame, never from inside Send. Destroying the client aborts the transfers still running
// without waiting for the network, and any answer posted but not yet run is then dropped: `done`
// is called exactly once for each request unless the client is destroyed first.
//
// Lockstep (the queue's, on in headless runs; engine/base/MainThreadQueue.h): a request sent at
// game time t0 is answered at the first frame whose game time reaches t0 + the queue's latency
// (setting "network.headlessLatency"), answers due at one frame in the order of their due times,
// then of their requests. An answer not there yet holds that frame until it comes, for at most the
// request's time-out, so the frame never depends on how long the network took. A time-out is the
// exception: it lands at t0 + the time-out in game time, as late as it would in a window, so the
// caller's own game-time limits (the geo-IP's 10 s attempts) play out as they do there. A server
// that hangs therefore costs a headless run the time-out in wall time, once per request, at
// t0 + latency. Destroying the client drops held answers, filled or not, without waiting.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rebound {

class MainThreadQueue;
class HttpTransport;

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
  HttpTransport* Transport();  // opened on first use; null when it cannot be, and openError_ says why

  MainThreadQueue& queue_;
  std::shared_ptr<int> alive_;  // posted answers hold it weakly: gone, they are dropped
  std::string openError_;
  std::unique_ptr<HttpTransport> transport_;
};

}  // namespace rebound
