// The geo-IP answer the ad configuration starts from, {"status":"success","countryCode":"KR",...},
// and its reader: a function over the body alone, so the fuzz target reads answers as the store
// does.
#pragma once
#include <string>
#include <string_view>

namespace game {

// The geo-IP answer; other keys are ignored.
struct GeoData {
  static constexpr const char* SuccessResult = "success";
  std::string status;
  std::string countryCode;
};

// The answer's "status" and "countryCode" into `out`; a key of another type stays empty. False,
// with the reason in `problem` (one line, quoting nothing of the body), when the body is not a
// JSON object.
bool ReadGeoData(std::string_view body, GeoData& out, std::string& problem);

}  // namespace game
