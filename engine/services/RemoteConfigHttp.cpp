/*
 * Turns sheet and geo-IP requests into HTTP requests and hands the answers back through callbacks.
 * For the sheet, both public queries meet in Ask, which builds one field list and sends it as URL
 * query or POST body; Answered then sorts out failures, has ReadAnswer check and rewrite the body,
 * and calls the listeners registered at that moment. A failure ends in a warning and no listener
 * call, so a caller that waits needs its own time limit. The geo-IP side judges nothing: errors
 * and odd statuses reach the caller as they came.
 */
#include "engine/services/RemoteConfigHttp.h"

#include <nlohmann/json.hpp>

#include "engine/core/Context.h"
#include "engine/platform/JsonText.h"
#include "engine/platform/QuoteInput.h"
#include "engine/services/SheetProtocol.h"

namespace rebound {

namespace proto = sheets::protocol;
using nlohmann::json;

namespace {

// Why an answer cannot be handed on, or empty when `texts` holds its data written compactly.
std::string ReadAnswer(const std::string& body, const char* query, const std::string& table,
                       std::vector<std::string>& tables, std::vector<std::string>& texts) {
  json answer;
  try {
    answer = ParseJsonText(body, "the answer");
  } catch (const JsonTextError& e) {
    return e.what();
  }
  if (!answer.is_object()) return "the answer is not a JSON object";
  const auto q = answer.find(proto::kAnswerQuery);
  // Compared as JSON values, so a missing key, a number or the other query kind all fail here.
  if (q == answer.end() || *q != query) return std::string("the answer is not for a ") + query + " query";
  const auto t = answer.find(proto::kAnswerTables);
  if (t == answer.end() || !t->is_array() || t->empty()) return "the answer names no table";
  for (const json& name : *t) {
    if (!name.is_string()) return "the answer's table names are not texts";
    tables.push_back(name.get<std::string>());
  }
  // Only the first name has to match the request; further names are passed on as long as they are
  // texts.
  if (tables.front() != table) return "the answer is for the table " + QuoteInput(tables.front());
  const auto d = answer.find(proto::kAnswerData);
  if (d == answer.end() || !d->is_array()) return "the answer has no data list";
  // Each entry is JSON inside a JSON string, hence a parse of its own. An empty list passes and
  // yields no texts; the text [] passes as a table without rows.
  for (const json& text : *d) {
    if (!text.is_string()) return "the answer's data are not texts";
    json rows;
    try {
      rows = ParseJsonText(text.get_ref<const std::string&>(), "a data text");
    } catch (const JsonTextError& e) {
      return e.what();
    }
    if (!rows.is_array()) return "a data text is not a JSON array";
    for (const json& row : rows) {
      if (!row.is_object()) return "a data text holds something other than row objects";
      // Numbers, texts, booleans and null count as flat. One nested object or array rejects the
      // entire answer, texts already accepted included.
      for (const auto& [key, value] : row.items())
        if (value.is_structured()) return "the row value of " + QuoteInput(key) + " is not flat";
    }
    // Again, keeping the column order, now that it is known to be shallow.
    texts.push_back(nlohmann::ordered_json::parse(text.get_ref<const std::string&>())
                        .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  }
  return {};
}

}  // namespace

HttpSheetConnector::HttpSheetConnector(Context& ctx) : ctx_(ctx), http_(ctx.mainThread) {}

void HttpSheetConnector::AddListener(Listener listener) {
  // An empty listener is ignored, since calling an empty std::function throws.
  if (listener) listeners_.push_back(std::move(listener));
}

void HttpSheetConnector::GetObjects(const std::string& table, const std::string& field,
                                    const std::string& value) {
  Ask(Query::GetObjects, table, Filter{field, value});
}

void HttpSheetConnector::GetTable(const std::string& table) { Ask(Query::GetTable, table, std::nullopt); }

void HttpSheetConnector::Ask(Query query, const std::string& table, const std::optional<Filter>& filter) {
  const Settings& s = ctx_.settings;
  // One field list serves both methods. Settings and caller values are URL-encoded, so an & or =
  // inside a table name cannot split a field.
  std::string fields = std::string(proto::kQuery) + "=" +
                       (query == Query::GetObjects ? proto::kGetObjects : proto::kGetTable) + "&" +
                       proto::kId + "=" + UrlEncode(s.Get("ads.sheetId")) + "&" + proto::kTable + "=" +
                       UrlEncode(table);
  if (filter)
    fields += std::string("&") + proto::kField + "=" + UrlEncode(filter->field) + "&" + proto::kValue + "=" +
              UrlEncode(filter->value);
  HttpRequest r;
  r.url = s.Get("ads.sheetUrl");
  if (s.Get("ads.sheetMethod", "GET") == "POST") {
    r.method = HttpRequest::Method::Post;
    r.body = std::move(fields);
    r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  } else {
    // An address that already carries a query is extended with &, any other starts one with ?.
    r.url += (r.url.find('?') == std::string::npos ? "?" : "&") + fields;
  }
  if (const std::string password = s.Get("ads.sheetPassword"); !password.empty())
    r.headers.emplace_back(proto::kPasswordHeader, password);
  r.timeoutSeconds = s.GetFloat("ads.sheetTimeout", 10);
  r.maxBodyBytes = kMaxAnswerBytes;
  // The query kind and a copy of the table name travel with the request: the caller's string may
  // be gone by the time the answer is checked against them.
  http_.Send(std::move(r),
             [this, query, table](const HttpResponse& response) { Answered(query, table, response); });
}

void HttpSheetConnector::Answered(Query query, const std::string& table, const HttpResponse& response) {
  const char* kind = query == Query::GetObjects ? proto::kGetObjects : proto::kGetTable;
  const std::string what = std::string("sheet connector: ") + kind + " " + QuoteInput(table) + ": ";
  if (!response.error.empty()) return ctx_.log.Warning(what + response.error);
  // An error body may explain itself in JSON; its error text is then added, quoted, after the
  // status. A body that does not parse leaves the status alone in the warning.
  if (response.status != 200) {
    std::string reason;
    try {
      const json j = ParseJsonText(response.body, "the answer");
      if (j.is_object() && j.contains(proto::kAnswerError) && j[proto::kAnswerError].is_string())
        reason = " (" + QuoteInput(j[proto::kAnswerError].get<std::string>()) + ")";
    } catch (const JsonTextError&) {  // the status says enough
    }
    return ctx_.log.Warning(what + "HTTP status " + std::to_string(response.status) + reason);
  }
  std::vector<std::string> tables, texts;
  // On failure both lists may be partly filled. They are dropped here, so listeners get a complete
  // answer or none.
  if (const std::string why = ReadAnswer(response.body, kind, table, tables, texts); !why.empty())
    return ctx_.log.Warning(what + why);
  // Adding to the member list during the loop could reallocate it under the iteration. With the
  // copy, a listener added now gets its first call at the next answer.
  const std::vector<Listener> listeners = listeners_;  // a listener may add another
  for (const Listener& l : listeners)
    GuardedCall(ctx_.log, "sheet connector listener", [&] { l(query, tables, texts); });
}

HttpGeoIp::HttpGeoIp(Context& ctx, double transportTimeoutSeconds)
    : ctx_(ctx), timeout_(transportTimeoutSeconds), http_(ctx.mainThread) {}

// The callback owns `done` until the answer comes. An empty `done` still sends the request, and
// its answer is dropped.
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
