// Spreadsheet tables as the development server serves them: a folder of CSV files, one per
// table, named after it ("CountryCodes.csv"), each as a spreadsheet exports it: the first line
// the column headers, then one line per row; fields with commas, quotes or line breaks in double
// quotes, a quote inside them doubled; lines end in LF or CRLF; a UTF-8 byte order mark is skipped.
//
// A row becomes a flat JSON object keyed by the headers, in column order, each cell typed as a
// spreadsheet's JSON export types it: a number as a JSON number (whole numbers as integers),
// TRUE or FALSE (any case) as a boolean, anything else as a string. An empty cell is left out of
// its row, so the reader sees the key as missing rather than as an empty text; a row with no
// value at all (an empty line, or ",,") is no row.
//
// A damaged file (an unclosed quote, a row with more or fewer fields than the header, an empty
// or repeated header) is an error naming the file and line; nothing is served from it.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rebound::sheets {

inline constexpr size_t kTableFileCap = 16 * 1024 * 1024;

struct Table {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;  // cells as text, one per column
};

// Rows whose cell in `field` equals `value` exactly.
struct Filter {
  std::string field;
  std::string value;
};

// Throws std::runtime_error "<source>: line N: <reason>".
Table ParseCsv(std::string_view text, const std::string& name, const std::string& source);
// DIR/NAME.csv. A name must be letters, digits and '_' (it becomes a file name). Throws
// std::runtime_error for a bad name, a missing, unreadable or oversized file and a damaged one.
Table LoadTable(const std::string& folder, const std::string& name);
bool IsTableName(std::string_view name);

// The JSON value text of one cell as the server types it ("12", "true", "\"KR\"").
std::string TypedCellJson(std::string_view cell);
// The rows (all, or those passing `filter`) as one JSON array text of flat objects, no white
// space anywhere outside string values. A filter on a column the table lacks matches no row.
std::string RowsJson(const Table& table, const std::optional<Filter>& filter = std::nullopt);

}  // namespace rebound::sheets
