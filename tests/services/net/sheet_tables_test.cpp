// The development server's tables: CSV as spreadsheets export it, typed the way the server
// serves it, and damaged files refused with the file and line.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <stdexcept>

#include "engine/services/net/SheetTables.h"
#include "support/TempFolder.h"

namespace rebound::sheets {
namespace {

// The whole JSON text is compared for each case, so key order, row order and cell typing are
// pinned along with the parsing itself.
TEST(SheetTables, CsvAsSpreadsheetsExportIt) {
  struct Case {
    const char* name;
    std::string csv;
    std::string json;
  };
  // In the empty-cell case the row 1,,x loses its B key instead of getting an empty string. The
  // bare line and the row of commas alone give no object, so three lines after the header yield
  // one.
  const Case cases[] = {
      {"plain, LF", "A,B\n1,x\n2,y\n", R"([{"A":1,"B":"x"},{"A":2,"B":"y"}])"},
      {"CRLF, a byte order mark, no last line break",
       "\xEF\xBB\xBF"
       "A,B\r\n1,x\r\n2,y",
       R"([{"A":1,"B":"x"},{"A":2,"B":"y"}])"},
      {"quoted commas, quotes and line breaks",
       "A,B\n\"Korea, Republic of\",\"say \"\"hi\"\"\"\n\"two\nlines\",\"},\"\n",
       R"([{"A":"Korea, Republic of","B":"say \"hi\""},{"A":"two\nlines","B":"},"}])"},
      {"empty cells are left out, blank rows skipped", "A,B,C\n1,,x\n\n,,\n", R"([{"A":1,"C":"x"}])"},
      {"no rows", "A,B\n", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowsJson(ParseCsv(c.csv, "T", "T.csv")), c.json);
  }
}

// A cell has to read fully as a number to lose its quotes: 12abc, +1 and the 7 after a space stay
// strings. An exponent makes a floating value, so 2e3 gives 2000.0. Twenty nines exceed a 64-bit
// integer and become a double, which rounds to 1e+20; 1e999 exceeds a double too and stays text.
TEST(SheetTables, CellsAreTypedAsJson) {
  const std::pair<const char*, const char*> cases[] = {
      {"30", "30"},
      {"-3", "-3"},
      {"1.5", "1.5"},
      {"2e3", "2000.0"},
      {"TRUE", "true"},
      {"false", "false"},
      {"KR", "\"KR\""},
      {"+1", "\"+1\""},
      {"1e999", "\"1e999\""},
      {"12abc", "\"12abc\""},
      {"99999999999999999999", "1e+20"},
      {" 7", "\" 7\""},
  };
  for (const auto& [cell, json] : cases) EXPECT_EQ(TypedCellJson(cell), json) << cell;
}

TEST(SheetTables, FilterKeepsExactMatchesOnly) {
  const Table t =
      ParseCsv("COUNTRY,ISO_CODES_1,TEAR\nKorea,KR,2\nKorea again,KR,1\nKR-ish,kr,0\n", "T", "T.csv");
  // Both KR rows survive in file order; the third holds kr, and matching is case-sensitive.
  EXPECT_EQ(
      RowsJson(t, Filter{"ISO_CODES_1", "KR"}),
      R"([{"COUNTRY":"Korea","ISO_CODES_1":"KR","TEAR":2},{"COUNTRY":"Korea again","ISO_CODES_1":"KR","TEAR":1}])");
  EXPECT_EQ(RowsJson(t, Filter{"ISO_CODES_1", "JP"}), "[]");
  // An unknown column selects nothing instead of throwing.
  EXPECT_EQ(RowsJson(t, Filter{"NO_SUCH", "KR"}), "[]");
}

TEST(SheetTables, DamagedFilesNameTheFileAndLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"A,B\n1,\"open\n", "T.csv: line 2: a quote is never closed"},
      {"A,B\n1,2\n1,2,3\n", "T.csv: line 3: 3 fields, the header has 2"},
      {"A,B\n1\n", "T.csv: line 2: 1 fields, the header has 2"},
      {"A,,C\n", "T.csv: line 1: an empty column header"},
      {"A,A\n", "T.csv: line 1: the column \"A\" twice"},
      {"", "T.csv: line 1: no column headers"},
      {"A,B\n1,x\"y\"\n", "T.csv: line 2: a quote inside an unquoted field"},
      {"A,B\n1,\"x\"y\n", "T.csv: line 2: text after a closing quote"},
  };
  for (const auto& [csv, error] : cases) {
    try {
      ParseCsv(csv, "T", "T.csv");
      ADD_FAILURE() << "accepted: " << csv;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), error);
    }
  }
}

TEST(SheetTables, TablesLoadByNameFromTheirFolderOnly) {
  testing::TempFolder folder("tables");
  // The temporary stream closes at the end of this statement, so the row is on disk before
  // LoadTable reads it.
  std::ofstream(folder.string() + "/CountryCodes.csv") << "COUNTRY,ISO_CODES_1,TEAR\nJapan,JP,2\n";
  EXPECT_EQ(RowsJson(LoadTable(folder.string(), "CountryCodes")),
            R"([{"COUNTRY":"Japan","ISO_CODES_1":"JP","TEAR":2}])");
  for (const char* name : {"Missing", "../CountryCodes", "", "a/b"})
    EXPECT_THROW(LoadTable(folder.string(), name), std::runtime_error) << name;
}

TEST(SheetTables, TheShippedSampleTablesRead) {
  const std::string folder = std::string(REBOUND_ASSETS_DIR) + "/../tools/devserver/tables";
  const Table countries = LoadTable(folder, "CountryCodes");
  EXPECT_EQ(countries.columns, (std::vector<std::string>{"COUNTRY", "ISO_CODES_1", "TEAR"}));
  const Table ads = LoadTable(folder, "AdsProcess");
  EXPECT_EQ(ads.columns, (std::vector<std::string>{"tear", "vp", "type", "vs", "v", "ps", "p", "bs", "b"}));
  std::set<std::string> tiers;
  // Joins tear and type, so 0 and FA give 0FA. The set drops repeats and row order, leaving the
  // check that tears 0 to 2 each occur with both types and nothing else does.
  for (const auto& row : ads.rows) tiers.insert(row[0] + row[2]);
  EXPECT_EQ(tiers, (std::set<std::string>{"0FA", "0GA", "1FA", "1GA", "2FA", "2GA"}));
}

}  // namespace
}  // namespace rebound::sheets
