// The spreadsheet connector over HTTP (engine/platform/http/Http.h), the desktop backend of
// SheetConnector. Settings are read at each request, so a changed setting applies to the next one.
//
// Implements:
// - the three requests of SheetConnector in the protocol of engine/services/net/SheetProtocol.h, to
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
// It answers on the main thread through the context's queue; destroying it aborts its requests,
// and their answers never come.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/http/Http.h"
#include "engine/services/SheetConnector.h"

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

}  // namespace rebound
