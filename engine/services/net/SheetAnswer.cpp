/*
 * Checks a sheet answer from the outside in and returns the first thing wrong as a line of text.
 * The body must parse to an object, its query and first table must match the request, and each
 * data text must itself parse to an array of flat rows. Only a text that passed is rewritten into
 * the result.
 */
#include "engine/services/net/SheetAnswer.h"

#include <nlohmann/json.hpp>

#include "engine/base/QuoteInput.h"
#include "engine/platform/JsonText.h"
#include "engine/services/net/SheetProtocol.h"

namespace rebound {

namespace proto = sheets::protocol;
using nlohmann::json;

std::string ReadSheetAnswer(std::string_view body, std::string_view query, const std::string& table,
                            SheetAnswer& out) {
  // Both lists are appended to and never cleared, and the table check reads the first name, so
  // `out` must come in empty.
  std::vector<std::string>& tables = out.tables;
  std::vector<std::string>& texts = out.data;
  json answer;
  try {
    answer = ParseJsonText(body, "the answer");
  } catch (const JsonTextError& e) {
    return e.what();
  }
  if (!answer.is_object()) return "the answer is not a JSON object";
  // Here and below, presence and type are tested before the value is read, since get_ref throws on
  // a value of another type.
  const auto q = answer.find(proto::kAnswerQuery);
  if (q == answer.end() || !q->is_string() || q->get_ref<const std::string&>() != query)
    return "the answer is not for a " + std::string(query) + " query";
  const auto t = answer.find(proto::kAnswerTables);
  if (t == answer.end() || !t->is_array() || t->empty()) return "the answer names no table";
  for (const json& name : *t) {
    if (!name.is_string()) return "the answer's table names are not texts";
    tables.push_back(name.get<std::string>());
  }
  // Only the first name is compared; further names are kept as they are.
  if (tables.front() != table) return "the answer is for the table " + QuoteInput(tables.front());
  const auto d = answer.find(proto::kAnswerData);
  if (d == answer.end() || !d->is_array()) return "the answer has no data list";
  for (const json& text : *d) {
    if (!text.is_string()) return "the answer's data are not texts";
    // Serves the checks only: plain json sorts its keys, so {"B":1,"A":2} would come out with A
    // first. The text handed on is therefore parsed a second time as ordered_json.
    json rows;
    try {
      rows = ParseJsonText(text.get_ref<const std::string&>(), "a data text");
    } catch (const JsonTextError& e) {
      return e.what();
    }
    if (!rows.is_array()) return "a data text is not a JSON array";
    for (const json& row : rows) {
      if (!row.is_object()) return "a data text holds something other than row objects";
      // Structured means an object or an array: {"A":[1]} is refused, while {"A":null} passes.
      for (const auto& [key, value] : row.items())
        if (value.is_structured()) return "the row value of " + QuoteInput(key) + " is not flat";
    }
    // Again, keeping the column order, now that it is known to be shallow.
    texts.push_back(nlohmann::ordered_json::parse(text.get_ref<const std::string&>())
                        .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  }
  return {};
}

}  // namespace rebound
