/*
 * Sends one GET per lookup and passes the error, status, body and retry delay to the caller
 * unjudged, so a status other than 200 reaches `done` like any other.
 */
#include "engine/services/net/HttpGeoIp.h"

#include "engine/core/Context.h"

namespace rebound {

HttpGeoIp::HttpGeoIp(Context& ctx, double transportTimeoutSeconds)
    : ctx_(ctx), timeout_(transportTimeoutSeconds), http_(ctx.mainThread) {}

void HttpGeoIp::Get(Done done) {
  HttpRequest r;
  r.url = ctx_.settings.Get("ads.geoIpUrl");
  r.timeoutSeconds = timeout_;
  r.maxBodyBytes = kMaxAnswerBytes;
  http_.Send(std::move(r), [done = std::move(done)](const HttpResponse& response) {
    if (done) done(Answer{response.error, response.status, response.body, response.retryAfterSeconds});
  });
}

}  // namespace rebound
