/*
 * Parses the body, insists on a JSON object and copies two string members out, reporting failure
 * by return value and text.
 */
#include "game/data/GeoData.h"

#include <utility>

#include "engine/platform/JsonText.h"

namespace game {

bool ReadGeoData(std::string_view body, GeoData& out, std::string& problem) {
  nlohmann::json j;
  try {
    j = rebound::ParseJsonText(body, "geo-IP answer");
  } catch (const rebound::JsonTextError& e) {
    problem = e.what();
    return false;
  }
  if (!j.is_object()) {
    problem = std::string("geo-IP answer: ") + rebound::JsonTypeName(j) + ", not an object";
    return false;
  }
  for (auto [key, field] : {std::pair{"status", &out.status}, std::pair{"countryCode", &out.countryCode}}) {
    auto it = j.find(key);
    // Without a string under the key, the field keeps whatever the caller's struct already held.
    if (it != j.end() && it->is_string()) *field = it->get<std::string>();
  }
  return true;
}

}  // namespace game
