// libFuzzer target for the spreadsheet connector's answer reader: the first byte picks the
// query kind, the rest is the body. Whatever is accepted hands on data texts that are JSON
// arrays of flat objects with no white space at either end; whatever is refused is one bounded
// line.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/services/net/SheetAnswer.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* query = data[0] % 2 ? "getTable" : "getObjects";
  const std::string table = data[0] % 2 ? "AdsProcess" : "CountryCodes";
  rebound::SheetAnswer answer;
  const std::string why = rebound::ReadSheetAnswer(body, query, table, answer);
  if (!why.empty()) {
    Require(why.size() <= 300 && why.find('\n') == std::string::npos);
    return 0;
  }
  Require(!answer.tables.empty() && answer.tables.front() == table);
  for (const std::string& text : answer.data) {
    Require(text.size() >= 2 && text.front() == '[' && text.back() == ']');
    const nlohmann::json rows = nlohmann::json::parse(text);
    Require(rows.is_array());
    for (const nlohmann::json& row : rows) {
      Require(row.is_object());
      for (const auto& [key, value] : row.items()) Require(!value.is_structured());
    }
  }
  return 0;
}
