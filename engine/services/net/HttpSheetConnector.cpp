/*
 * Turns a sheet query into a form-encoded HTTP request and hands the checked answer to every
 * listener. GetObjects and GetTable both go through Ask, which builds the fields and sends them;
 * Answered then rejects errors and bad statuses, lets ReadSheetAnswer check the body, and calls
 * the listeners. The query kind and table travel with the request, because the answer is checked
 * against them.
 */
#include "engine/services/net/HttpSheetConnector.h"

#include <nlohmann/json.hpp>

#include "engine/base/QuoteInput.h"
#include "engine/core/Context.h"
#include "engine/platform/JsonText.h"
#include "engine/services/net/SheetAnswer.h"
#include "engine/services/net/SheetProtocol.h"

namespace rebound {

namespace proto = sheets::protocol;
using nlohmann::json;

HttpSheetConnector::HttpSheetConnector(Context& ctx) : ctx_(ctx), http_(ctx.mainThread) {}

void HttpSheetConnector::AddListener(Listener listener) {
  if (listener) listeners_.push_back(std::move(listener));
}

void HttpSheetConnector::GetObjects(const std::string& table, const std::string& field,
                                    const std::string& value) {
  Ask(Query::GetObjects, table, Filter{field, value});
}

void HttpSheetConnector::GetTable(const std::string& table) { Ask(Query::GetTable, table, std::nullopt); }

void HttpSheetConnector::Ask(Query query, const std::string& table, const std::optional<Filter>& filter) {
  const Settings& s = ctx_.settings;
  // Values are encoded, the protocol's own names are not. Unencoded, a table called "a&b" would
  // split into two fields; encoded it travels as "a%26b".
  std::string fields = std::string(proto::kQuery) + "=" +
                       (query == Query::GetObjects ? proto::kGetObjects : proto::kGetTable) + "&" +
                       proto::kId + "=" + UrlEncode(s.Get("ads.sheetId")) + "&" + proto::kTable + "=" +
                       UrlEncode(table);
  if (filter)
    fields += std::string("&") + proto::kField + "=" + UrlEncode(filter->field) + "&" + proto::kValue + "=" +
              UrlEncode(filter->value);
  HttpRequest r;
  r.url = s.Get("ads.sheetUrl");
  if (s.Get("ads.sheetMethod") == "POST") {
    r.method = HttpRequest::Method::Post;
    r.body = std::move(fields);
    r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  } else {
    // An endpoint may carry a query of its own: one ending in "?a=1" is continued with "&", one
    // without a "?" starts its query here.
    r.url += (r.url.find('?') == std::string::npos ? "?" : "&") + fields;
  }
  if (const std::string password = s.Get("ads.sheetPassword"); !password.empty())
    r.headers.emplace_back(proto::kPasswordHeader, password);
  r.timeoutSeconds = s.GetFloat("ads.sheetTimeout");
  r.maxBodyBytes = kMaxAnswerBytes;
  // The callback copies `table`, as the caller's string may be gone when the answer comes.
  http_.Send(std::move(r),
             [this, query, table](const HttpResponse& response) { Answered(query, table, response); });
}

void HttpSheetConnector::Answered(Query query, const std::string& table, const HttpResponse& response) {
  const char* kind = query == Query::GetObjects ? proto::kGetObjects : proto::kGetTable;
  const std::string what = std::string("sheet connector: ") + kind + " " + QuoteInput(table) + ": ";
  // The transport error is looked at first; the status is judged only when there is none.
  if (!response.error.empty()) return ctx_.log.Warning(what + response.error);
  if (response.status != 200) {
    std::string reason;
    try {
      const json j = ParseJsonText(response.body, "the answer");
      // The order matters: indexing a const json by a key it lacks is undefined, so `contains`
      // must come before it. A body of another shape just leaves the reason empty.
      if (j.is_object() && j.contains(proto::kAnswerError) && j[proto::kAnswerError].is_string())
        reason = " (" + QuoteInput(j[proto::kAnswerError].get<std::string>()) + ")";
    } catch (const JsonTextError&) {  // the status says enough
    }
    return ctx_.log.Warning(what + "HTTP status " + std::to_string(response.status) + reason);
  }
  // Local to this call, so what a rejected answer filled in halfway is discarded with it.
  SheetAnswer answer;
  if (const std::string why = ReadSheetAnswer(response.body, kind, table, answer); !why.empty())
    return ctx_.log.Warning(what + why);
  // Adding to `listeners_` during the loop could move its elements. With the copy, a listener
  // added by a callback first hears the next answer.
  const std::vector<Listener> listeners = listeners_;  // a listener may add another
  for (const Listener& l : listeners)
    GuardedCall(ctx_.log, "sheet connector listener", [&] { l(query, answer.tables, answer.data); });
}

}  // namespace rebound
