// The geo-IP lookup over HTTP (engine/platform/http/Http.h), the desktop backend of GeoIpService.
// The endpoint is read at each request, so a changed setting applies to the next one.
//
// Implements one GET of "ads.geoIpUrl" per Get, answers of at most 64 KB, delivered as
// they came: a transport error, or the status, the body and Retry-After. Its transport time-out
// is 30 s by default: longer than the game's own 10 s attempt time-out, which starts overlapping
// attempts and must see a slow answer arrive late rather than cut off at 10 s; the transport
// time-out only ends requests that would otherwise hold a connection for good.
//
// It answers on the main thread through the context's queue; destroying it aborts its requests,
// and their answers never come.
#pragma once
#include <string>

#include "engine/platform/http/Http.h"
#include "engine/services/GeoIp.h"

namespace rebound {

class Context;

class HttpGeoIp final : public GeoIpService {
 public:
  static constexpr double kTransportTimeoutSeconds = 30;
  static constexpr size_t kMaxAnswerBytes = 64 * 1024;

  explicit HttpGeoIp(Context& ctx, double transportTimeoutSeconds = kTransportTimeoutSeconds);
  void Get(Done done) override;

 private:
  Context& ctx_;
  double timeout_;
  HttpClient http_;
};

}  // namespace rebound
