// A geo-IP web service: one HTTP GET of an endpoint that answers with a JSON object about the
// caller's public address ("status", "countryCode", ...). The remote ad configuration takes the
// player's country from it.
//
// Every answer arrives on the main thread, never from inside the call that asked for it.
//
// The null backend, the default in every context, ends each lookup with the transport error
// "no network".
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace rebound {

class MainThreadQueue;

class GeoIpService {
 public:
  // How one request ended. `error` is the transport error (empty when an HTTP answer came back);
  // `retryAfterSeconds` is the server's Retry-After, or a negative number when it sent none.
  struct Answer {
    std::string error;
    int httpStatus = 0;
    std::string body;
    double retryAfterSeconds = -1;
  };
  using Done = std::function<void(const Answer& answer)>;

  virtual ~GeoIpService() = default;
  // One GET of the endpoint. `done` is called exactly once, on the main thread, unless the
  // service is destroyed first.
  virtual void Get(Done done) = 0;
};

std::unique_ptr<GeoIpService> MakeNullGeoIp(MainThreadQueue& queue);

}  // namespace rebound
