// libFuzzer target for the geo-IP answer reader: any body is read as an answer (a status and a
// country, each a text or empty) or refused with one bounded line that quotes none of it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/data/GeoData.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  game::GeoData geo;
  std::string problem;
  if (!game::ReadGeoData(body, geo, problem)) {
    Require(!problem.empty() && problem.size() <= 300 && problem.find('\n') == std::string::npos);
    Require(geo.status.empty() && geo.countryCode.empty());
    return 0;
  }
  Require(problem.empty());
  Require(geo.status.size() < size && geo.countryCode.size() < size);
  return 0;
}
