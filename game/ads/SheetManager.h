// Reads the two remote ad tables through the spreadsheet connector and turns its answers into
// row records: "CountryCodes" (a country's ads tier) and "AdsProcess" (each network's shares per
// tier). A plain manager, one per process context, made by Instance on first use.
//
// The answers are parsed as JSON, not split as text: a value holding "}," keeps its row, an empty
// array is zero rows, and a text that is not an array of objects is one debug line and no rows.
// A key of the wrong type in a row leaves that field at its default (with a debug line).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/services/GeoIp.h"
#include "engine/services/SheetConnector.h"

namespace rebound {
class Context;
}

namespace game {

class SheetManager {
 public:
  // A row of "CountryCodes"; the JSON keys are the field names.
  struct CountryCodeInfoData {
    std::string COUNTRY;
    std::string ISO_CODES_1;
    int32_t TEAR = 0;
  };
  // A row of "AdsProcess": one ad network in one tier.
  struct AdsInfoData {
    int32_t tear = 0;
    int32_t vp = 0;  // share of video requests that show a rewarded video (tier 2)
    std::string type;
    bool vs = false;
    int32_t v = 0;
    bool ps = false;
    int32_t p = 0;
    bool bs = false;
    int32_t b = 0;
  };
  using CountryCodeCallback = std::function<void(const std::vector<CountryCodeInfoData>&)>;
  using AdsInfoCallback = std::function<void(const std::vector<AdsInfoData>&)>;
  using Query = rebound::SheetConnector::Query;

  explicit SheetManager(rebound::Context& ctx) : ctx_(ctx) {}
  static SheetManager& Instance();  // `_instance`

  static constexpr const char* TableName_CountryCode = "CountryCodes";
  static constexpr const char* TableName_AdsData = "AdsProcess";

  // Class-level in the system; here they live with the context's one instance.
  std::vector<AdsInfoData> AdsInfoDataArray;
  std::vector<CountryCodeInfoData> CountryCodeInfoDataArray;
  CountryCodeCallback _receiveCountryCodeDataCallback;
  AdsInfoCallback _receiveAdsInfoDataCallback;

  // Registers ParseData with the connector in the context, once.
  void Initialize();
  bool IsInitialized() const { return _isInitialized; }
  void RetrieveCountryCodeData(const std::string& countryCode, CountryCodeCallback callback);
  void RetrieveCountryCodeListData(CountryCodeCallback callback);  // no flow calls it
  void RetrieveAdsListData(AdsInfoCallback callback);

  // The connector's answer listener.
  static void ParseData(Query query, const std::vector<std::string>& objTypeNames,
                        const std::vector<std::string>& jsonData);
  // The answer texts of each table read as its records. A key of the wrong type leaves its field at
  // the default and tells `warn` the table, row and key.
  using Warn = std::function<void(const std::string& line)>;
  static std::vector<CountryCodeInfoData> ReadCountryRows(const std::vector<std::string>& jsonData,
                                                          const Warn& warn);
  static std::vector<AdsInfoData> ReadAdsRows(const std::vector<std::string>& jsonData, const Warn& warn);
  // One compact JSON object text per row of the array texts, in order. A text that is not an
  // array of objects gives no rows and one line to `warn`.
  static std::vector<std::string> ParserJsonString(const std::vector<std::string>& json, const Warn& warn);

 private:
  rebound::Context& ctx_;
  bool _isInitialized = false;
};

}  // namespace game
