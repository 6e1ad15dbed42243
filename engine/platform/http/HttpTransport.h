// The seam between HttpClient (engine/platform/http/Http.h) and its libcurl worker, which is built as
// the module librebound-http.so and opened on the first request, so that a run that never asks the
// network never loads libcurl and the libraries behind it.
#pragma once
#include <algorithm>
#include <functional>

#include "engine/platform/http/Http.h"

namespace rebound {

// The time-out a request runs with: one that is not a positive number (NaN, negative) would leave
// the transfer unbounded.
inline double HttpTimeoutSeconds(const HttpRequest& request) {
  return request.timeoutSeconds > 0 ? std::min(request.timeoutSeconds, 86400.0) : 30.0;
}

class HttpTransport {
 public:
  // Called on the transport's own thread with the answer (or its error text) and whether the
  // transfer ran out of time.
  using Finished = std::function<void(HttpResponse response, bool timedOut)>;

  virtual ~HttpTransport() = default;
  // Returns at once. `finished` is called exactly once, unless the transport is destroyed first:
  // destroying it aborts the transfers still running, without waiting for the network, and
  // destroys their `finished` on the destroying thread.
  virtual void Add(HttpRequest request, Finished finished) = 0;
};

}  // namespace rebound

// The module's entry point; throws std::runtime_error when libcurl cannot start. The caller owns
// the result.
extern "C" rebound::HttpTransport* rebound_open_http_transport();
