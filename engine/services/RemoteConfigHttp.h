// Desktop backends of the remote ad configuration's services, over HTTP (engine/platform/Http.h).
// Settings are read at each request, so a changed setting applies to the next one.
//
// HttpSheetConnector implements:
// - the three requests of SheetConnector in the protocol of engine/services/SheetProtocol.h, to
//   "ads.sheetUrl" by "ads.sheetMethod" (GET | POST), with the spreadsheet "ads.sheetId", the
//   password "ads.sheetPassword" in a header only, and "ads.sheetTimeout" seconds for the whole
//   request; answers of at most 4 MB;
// - each answer checked before any listener sees it: status 200, a JSON object of the request's
//   query kind and table, its "data" texts JSON arrays of flat row objects; each text is handed on
//   written again compactly (no white space at either end, nor anywhere outside strings);
// - a failed request (transport error, time-out, a status other than 200) or an answer of the
//   wrong shape: no answer, and one warning line naming the query, the table and the reason.
//   The address, the spreadsheet id and the password are never logged.
// Not implemented: caching, retries (the caller decides), redirects (a 3xx is a failure).
//
// HttpGeoIp implements one GET of "ads.geoIpUrl" per Get, answers of at most 64 KB, delivered as
// they came: a transport error, or the status, the body and Retry-After. Its transport time-out
// is 30 s by default: longer than the game's own 10 s attempt time-out, which starts overlapping
// attempts and must see a slow answer arrive late rather than cut off at 10 s; the transport
// time-out only ends requests that would otherwise hold a connection for good.
//
// Both answer on the main thread through the context's queue; destroying a backend aborts its
// requests, and their answers never come.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Http.h"
#include "engine/services/RemoteConfig.h"

namespace rebound {

class Context;

class HttpSheetConnector final : public SheetConnector {
 public:
  static constexpr size_t kMaxAnswerBytes = 4 * 1024 * 1024;

  explicit HttpSheetConnector(Context& ctx);
  void AddListener(Listener listener) override;
  void GetObjects(const std::string& table, const std::string& field, const std::string& value) override;
  void GetTable(const std::string& table) override;

 private:
  struct Filter {
    std::string field, value;
  };
  void Ask(Query query, const std::string& table, const std::optional<Filter>& filter);
  void Answered(Query query, const std::string& table, const HttpResponse& response);

  Context& ctx_;
  std::vector<Listener> listeners_;
  HttpClient http_;  // last: ends its requests before the listeners go
};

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
