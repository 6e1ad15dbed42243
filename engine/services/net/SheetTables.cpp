/*
 * Loads spreadsheet tables from CSV files and writes their rows as JSON. LoadTable checks the
 * name, reads the file and gives it to ParseCsv, which splits it into records, takes the first as
 * column headers and holds every other non-blank record to the same width. RowsJson relies on that
 * width when it indexes cells by column. Cells stay text in the Table and get a JSON type only on
 * the way out. Malformed input is reported by exceptions that name the source and, for CSV errors,
 * the line.
 */
#include "engine/services/net/SheetTables.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <stdexcept>

#include "engine/base/Numbers.h"
#include "engine/base/QuoteInput.h"
#include "engine/platform/Files.h"

namespace rebound::sheets {

namespace {

using Record = std::vector<std::string>;

// Splits CSV text into records. `lines[i]` is the line on which record i starts.
std::vector<Record> ReadRecords(std::string_view text, const std::string& source,
                                std::vector<size_t>& lines) {
  // A UTF-8 byte order mark would otherwise become part of the first column's name.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<Record> records;
  Record record;
  std::string field;
  bool quoted = false;     // inside a quoted field
  bool wasQuoted = false;  // the current field began with a quote
  size_t line = 1, recordLine = 1;
  auto endField = [&] {
    record.push_back(std::move(field));
    // A moved-from string has no specified content, so it is cleared before the next field.
    field.clear();
    wasQuoted = false;
  };
  auto endRecord = [&] {
    endField();
    records.push_back(std::move(record));
    record.clear();
    lines.push_back(recordLine);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // The pair must be tested before the single quote, or its first half would close the field:
      // "a""b" in the file reads as a"b.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    if (c == '"') {
      if (!field.empty() || wasQuoted)
        throw std::runtime_error(source + ": line " + std::to_string(line) +
                                 ": a quote inside an unquoted field");
      quoted = wasQuoted = true;
    } else if (c == ',') {
      endField();
    } else if (c == '\n' || c == '\r') {
      // CR LF is taken as one break; a lone CR ends a record too.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRecord();
      recordLine = ++line;
    } else {
      if (wasQuoted)
        throw std::runtime_error(source + ": line " + std::to_string(line) + ": text after a closing quote");
      field += c;
    }
  }
  // Names the line where the record began, because an unclosed quote swallows everything up to the
  // end of the text.
  if (quoted)
    throw std::runtime_error(source + ": line " + std::to_string(recordLine) + ": a quote is never closed");
  // After a final line break all three tests fail, so no extra record appears. A last line "a,"
  // does pass, through `record`, and gives two cells, the second empty.
  if (!field.empty() || wasQuoted || !record.empty()) endRecord();  // a last line without a line break
  return records;
}

// An empty line, or a row of empty cells (",,", as spreadsheets export rows left blank).
bool IsBlank(const Record& r) {
  for (const std::string& cell : r)
    if (!cell.empty()) return false;
  return true;
}

nlohmann::ordered_json TypedCell(std::string_view cell) {
  // The whole cell must match, so "+5", ".5" and " 5" stay text.
  static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?)");
  if (std::regex_match(cell.begin(), cell.end(), number)) {
    const bool whole = cell.find_first_of(".eE") == std::string_view::npos;
    if (whole) {
      long long v = 0;
      // Too large for long long, a whole number falls through to the double below:
      // 9223372036854775808 is one past the limit.
      const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
      if (ec == std::errc() && end == cell.data() + cell.size()) return v;
    }
    double d = 0;
    const auto [end, ec] = FromChars(cell.data(), cell.data() + cell.size(), d);
    // A number that does not fit a finite double, such as 1e999, is kept as text.
    if (ec == std::errc() && end == cell.data() + cell.size() && std::isfinite(d)) return d;
  }
  std::string upper(cell);
  // toupper is undefined for negative char values, hence the cast; bytes of non-ASCII text may be
  // negative.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (upper == "TRUE") return true;
  if (upper == "FALSE") return false;
  return std::string(cell);
}

}  // namespace

// The name becomes part of a file path in LoadTable, so separators and dots are refused: "../x"
// fails, and so does a name of 65 characters.
bool IsTableName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

Table ParseCsv(std::string_view text, const std::string& name, const std::string& source) {
  std::vector<size_t> lines;
  std::vector<Record> records = ReadRecords(text, source, lines);
  Table table;
  table.name = name;
  if (records.empty() || IsBlank(records[0]))
    throw std::runtime_error(source + ": line 1: no column headers");
  table.columns = std::move(records[0]);
  std::set<std::string> seen;
  for (const std::string& c : table.columns) {
    if (c.empty()) throw std::runtime_error(source + ": line 1: an empty column header");
    if (!seen.insert(c).second)
      throw std::runtime_error(source + ": line 1: the column " + QuoteInput(c) + " twice");
  }
  for (size_t i = 1; i < records.size(); ++i) {
    // Skipped before the width is checked: an empty line is a record of one empty cell and would
    // otherwise fail in a table of several columns.
    if (IsBlank(records[i])) continue;
    // `lines` grows together with the records, so index i gives the line where this record starts.
    if (records[i].size() != table.columns.size())
      throw std::runtime_error(source + ": line " + std::to_string(lines[i]) + ": " +
                               std::to_string(records[i].size()) + " fields, the header has " +
                               std::to_string(table.columns.size()));
    table.rows.push_back(std::move(records[i]));
  }
  return table;
}

Table LoadTable(const std::string& folder, const std::string& name) {
  // Checked before the path is put together from the name.
  if (!IsTableName(name)) throw std::runtime_error("no table may be called " + QuoteInput(name));
  const std::string path = folder + "/" + name + ".csv";
  const auto text = ReadFile(path, kTableFileCap);
  if (!text) throw std::runtime_error(path + ": no such table file");
  return ParseCsv(*text, name, path);
}

std::string TypedCellJson(std::string_view cell) {
  return TypedCell(cell).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string RowsJson(const Table& table, const std::optional<Filter>& filter) {
  // The column count stands for "not found", as no valid index can equal it.
  size_t filterColumn = table.columns.size();
  if (filter) {
    for (size_t c = 0; c < table.columns.size(); ++c)
      if (table.columns[c] == filter->field) filterColumn = c;
    // A filter on an unknown column gives no rows rather than an error.
    if (filterColumn == table.columns.size()) return "[]";
  }
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const Record& r : table.rows) {
    // Compares the raw cell text, before typing: the filter "1" does not match a cell "1.0".
    if (filter && r[filterColumn] != filter->value) continue;
    nlohmann::ordered_json row = nlohmann::ordered_json::object();
    // Empty cells are left out of the row, so a reader sees a missing key and not an empty string.
    // The ordered object keeps the header's column order.
    for (size_t c = 0; c < table.columns.size(); ++c)
      if (!r[c].empty()) row[table.columns[c]] = TypedCell(r[c]);
    rows.push_back(std::move(row));
  }
  // Bytes that are not valid UTF-8 are replaced; the default handler would throw on them.
  return rows.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace rebound::sheets
