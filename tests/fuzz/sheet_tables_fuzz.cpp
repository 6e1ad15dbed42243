// libFuzzer target for the development server's CSV tables: any text either reads as a table,
// whose rows then serve as one JSON array of flat objects, or is refused with one bounded line.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/services/net/SheetTables.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  rebound::sheets::Table table;
  try {
    table = rebound::sheets::ParseCsv(text, "T", "T.csv");
  } catch (const std::runtime_error& e) {
    const std::string m = e.what();
    Require(m.size() <= 200 && m.find('\n') == std::string::npos);
    return 0;
  }
  const nlohmann::json rows = nlohmann::json::parse(rebound::sheets::RowsJson(table));
  Require(rows.is_array() && rows.size() == table.rows.size());
  for (const nlohmann::json& row : rows)
    for (const auto& [key, value] : row.items()) Require(!value.is_structured());
  if (!table.columns.empty() && !table.rows.empty())
    (void)rebound::sheets::RowsJson(table, rebound::sheets::Filter{table.columns[0], table.rows[0][0]});
  return 0;
}
