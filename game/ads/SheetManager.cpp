/*
 * Requests the two ad tables and turns the answers into typed records. Each Retrieve method stores
 * its callback and sends a query; the answer comes back through ParseData, which Initialize must
 * have registered first. ParseData picks the table by name, has ParserJsonString split the texts
 * into one JSON text per row, and reads each row field by field through RowReader. The records
 * replace the stored array and then go to the stored callback, which stays in place for later
 * answers.
 */
#include "game/ads/SheetManager.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Context.h"
#include "engine/platform/JsonText.h"
#include "game/core/Singleton.h"

namespace game {

using nlohmann::json;

namespace {
constexpr const char* kCountryCodeField = "ISO_CODES_1";

// One row's keys. A value of another type than the field's is left out: the field keeps its
// default and one debug line names the table, row and key (never the value: it is outside input).
class RowReader {
 public:
  // Keeps references to the row, table name and warn function, so a reader must not outlive them;
  // ReadRows makes one per row as a temporary.
  RowReader(const json& row, const std::string& table, size_t index, const SheetManager::Warn& warn)
      : row_(row), table_(table), index_(index), warn_(warn) {}

  // A missing key leaves the field untouched and is not reported. A JSON null is found by Find, so
  // it counts as a wrong type and is reported.
  void Read(const char* key, std::string& out) const {
    if (const json* v = Find(key)) {
      if (v->is_string())
        out = v->get<std::string>();
      else
        WrongType(key, "a string", *v);
    }
  }
  void Read(const char* key, bool& out) const {
    if (const json* v = Find(key)) {
      if (v->is_boolean())
        out = v->get<bool>();
      else
        WrongType(key, "a boolean", *v);
    }
  }
  void Read(const char* key, int32_t& out) const {
    const json* v = Find(key);
    if (!v) return;
    // 5 and 5.0 are an int32; 2.9, 1e12 and "5" are not.
    const double d = v->is_number() ? v->get<double>() : std::nan("");
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // The NaN given to non-numbers fails these comparisons and ends in WrongType. The range is
    // tested before the cast, since converting a double outside int32 is undefined behaviour.
    if (d >= lo && d <= hi && std::trunc(d) == d)
      out = static_cast<int32_t>(d);
    else
      WrongType(key, "an int32", *v);
  }

 private:
  const json* Find(const char* key) const {
    auto it = row_.find(key);
    return it == row_.end() ? nullptr : &*it;
  }
  void WrongType(const char* key, const char* want, const json& got) const {
    warn_("SheetManager: " + table_ + " row " + std::to_string(index_) + ": \"" + key + "\" is " +
          rebound::JsonTypeName(got) + ", not " + want + "; left at its default");
  }
  const json& row_;
  const std::string& table_;
  size_t index_;
  const SheetManager::Warn& warn_;
};

// A record read key by key: each pair is a JSON key and the field it fills.
template <class Row, class... T>
Row ReadRow(const RowReader& r, std::pair<const char*, T Row::*>... fields) {
  // Starts from the member defaults, then the fold reads the pairs in order; the type of each
  // member pointer selects the Read overload.
  Row d;
  (r.Read(fields.first, d.*fields.second), ...);
  return d;
}

using Country = SheetManager::CountryCodeInfoData;
using Ads = SheetManager::AdsInfoData;

Country ReadCountryRow(const RowReader& r) {
  return ReadRow<Country>(r, std::pair{"COUNTRY", &Country::COUNTRY},
                          std::pair{"ISO_CODES_1", &Country::ISO_CODES_1}, std::pair{"TEAR", &Country::TEAR});
}

Ads ReadAdsRow(const RowReader& r) {
  return ReadRow<Ads>(r, std::pair{"tear", &Ads::tear}, std::pair{"vp", &Ads::vp},
                      std::pair{"type", &Ads::type}, std::pair{"vs", &Ads::vs}, std::pair{"v", &Ads::v},
                      std::pair{"ps", &Ads::ps}, std::pair{"p", &Ads::p}, std::pair{"bs", &Ads::bs},
                      std::pair{"b", &Ads::b});
}

// Every row text of an answer read as a record of the table. A row text always parses: it was
// written by ParserJsonString.
template <class Row>
std::vector<Row> ReadRows(const std::string& table, const std::vector<std::string>& jsonData,
                          Row (*read)(const RowReader&), const SheetManager::Warn& warn) {
  const std::vector<std::string> rows = SheetManager::ParserJsonString(jsonData, warn);
  std::vector<Row> out;
  out.reserve(rows.size());
  // The index runs over the rows of all texts together: with texts of 2 and 3 rows, the second
  // text's first row is reported as row 2.
  for (size_t i = 0; i < rows.size(); ++i) {
    const json row = json::parse(rows[i]);
    out.push_back(read(RowReader(row, table, i, warn)));
  }
  return out;
}
}  // namespace

std::vector<SheetManager::CountryCodeInfoData> SheetManager::ReadCountryRows(
    const std::vector<std::string>& jsonData, const Warn& warn) {
  return ReadRows(TableName_CountryCode, jsonData, ReadCountryRow, warn);
}

std::vector<SheetManager::AdsInfoData> SheetManager::ReadAdsRows(const std::vector<std::string>& jsonData,
                                                                 const Warn& warn) {
  return ReadRows(TableName_AdsData, jsonData, ReadAdsRow, warn);
}

SheetManager& SheetManager::Instance() { return Singleton::Plain<SheetManager>(); }

void SheetManager::Initialize() {
  if (_isInitialized) return;
  _isInitialized = true;
  ctx_.services.sheets->AddListener(&SheetManager::ParseData);
}

void SheetManager::RetrieveCountryCodeData(const std::string& countryCode, CountryCodeCallback callback) {
  // Stored before the query goes out, so an answer given during the call finds it.
  // RetrieveCountryCodeListData uses the same slot, so the later of the two requests owns the
  // answers to both.
  _receiveCountryCodeDataCallback = std::move(callback);
  ctx_.services.sheets->GetObjects(TableName_CountryCode, kCountryCodeField, countryCode);
}

void SheetManager::RetrieveCountryCodeListData(CountryCodeCallback callback) {
  _receiveCountryCodeDataCallback = std::move(callback);
  ctx_.services.sheets->GetTable(TableName_CountryCode);
}

void SheetManager::RetrieveAdsListData(AdsInfoCallback callback) {
  _receiveAdsInfoDataCallback = std::move(callback);
  ctx_.services.sheets->GetTable(TableName_AdsData);
}

void SheetManager::ParseData(Query query, const std::vector<std::string>& objTypeNames,
                             const std::vector<std::string>& jsonData) {
  if (objTypeNames.empty()) return;
  SheetManager& self = Instance();
  // Only the first type name is looked at, and all of jsonData is read as rows of that table.
  const std::string& table = objTypeNames.front();
  const Warn toLog = [&self](const std::string& line) { self.ctx_.log.Info(line); };
  if (table == TableName_CountryCode) {  // both query kinds
    // An answer without usable rows still empties the array and calls the receiver with it.
    self.CountryCodeInfoDataArray = ReadCountryRows(jsonData, toLog);
    // A copy: the receiver may ask again, which replaces the stored one.
    if (CountryCodeCallback receiver = self._receiveCountryCodeDataCallback)
      receiver(self.CountryCodeInfoDataArray);
  } else if (table == TableName_AdsData && query == Query::GetTable) {
    self.AdsInfoDataArray = ReadAdsRows(jsonData, toLog);
    if (AdsInfoCallback receiver = self._receiveAdsInfoDataCallback) receiver(self.AdsInfoDataArray);
  }
}

// Accepts or rejects each text as a whole: [{"a":1},5] gives no rows and a line naming element 1,
// while the other texts still give theirs. Empty texts are skipped without a line.
std::vector<std::string> SheetManager::ParserJsonString(const std::vector<std::string>& json,
                                                        const Warn& warn) {
  std::vector<std::string> rows;
  for (size_t i = 0; i < json.size(); ++i) {
    if (json[i].empty()) continue;
    std::string problem;
    nlohmann::json array;
    try {
      array = rebound::ParseJsonText(json[i], "answer text " + std::to_string(i));
      if (!array.is_array())
        problem = "answer text " + std::to_string(i) + " is " + rebound::JsonTypeName(array);
      // Testing for an empty problem also keeps a non-array from being indexed, and stops at the
      // first bad element.
      for (size_t r = 0; problem.empty() && r < array.size(); ++r)
        if (!array[r].is_object())
          problem = "answer text " + std::to_string(i) + ": element " + std::to_string(r) + " is " +
                    rebound::JsonTypeName(array[r]);
    } catch (const rebound::JsonTextError& e) {
      problem = e.what();
    }
    if (!problem.empty()) {
      warn("SheetManager: " + problem + ", not a JSON array of row objects; it gives no rows");
      continue;
    }
    // With the replace handler, dump turns invalid UTF-8 into replacement characters where the
    // default handler would throw, so ReadRows can parse each row text again.
    for (const nlohmann::json& row : array)
      rows.push_back(row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  return rows;
}

}  // namespace game
