#include "engine/platform/http/Http.h"

#include <cctype>
#include <stdexcept>

#include "engine/base/MainThreadQueue.h"
#include "engine/platform/Module.h"
#include "engine/platform/http/HttpTransport.h"

namespace rebound {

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

HttpClient::HttpClient(MainThreadQueue& queue) : queue_(queue), alive_(std::make_shared<int>(0)) {}

HttpClient::~HttpClient() {
  alive_.reset();      // answers already posted are dropped
  transport_.reset();  // aborts what is still on the network
}

HttpTransport* HttpClient::Transport() {
  if (transport_ || !openError_.empty()) return transport_.get();
  try {
    using Open = HttpTransport* (*)();
    const auto open =
        reinterpret_cast<Open>(ModuleEntry("librebound-http.so", "rebound_open_http_transport"));
    transport_.reset(open());
  } catch (const std::exception& e) {
    openError_ = e.what();
  }
  return transport_.get();
}

void HttpClient::Send(HttpRequest request, Done done) {
  // What the answer needs on its way back, shared by the transport's copies of `finished`.
  struct Pending {
    Done done;
    MainThreadQueue::Ticket ticket;  // lockstep: filled instead of posting; dropped with the transfer
  };
  auto pending = std::make_shared<Pending>();
  pending->done = std::move(done);
  if (queue_.InLockstep()) pending->ticket = queue_.Hold();
  const double timeout = HttpTimeoutSeconds(request);
  auto finished = [&queue = queue_, alive = std::weak_ptr<int>(alive_), pending, timeout](
                      HttpResponse response, bool timedOut) {
    std::function<void()> answer = [alive, done = std::move(pending->done), response = std::move(response)] {
      if (!alive.expired() && done) done(response);
    };
    if (!pending->ticket) return queue.Post(std::move(answer));
    // A time-out took the whole time-out on the wall clock: it lands that long after its request
    // in game time too, as it would in a window.
    pending->ticket.Fill(std::move(answer), timedOut ? timeout : 0);
  };
  if (HttpTransport* transport = Transport()) return transport->Add(std::move(request), std::move(finished));
  // No worker to be had: the request fails as a transport error, answered like any other.
  HttpResponse failed;
  failed.error = openError_;
  finished(std::move(failed), false);
}

}  // namespace rebound
