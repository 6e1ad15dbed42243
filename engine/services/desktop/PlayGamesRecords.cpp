// The texts of the profile and of saved games' metadata.
#include "engine/services/desktop/PlayGamesRecords.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace rebound {

using nlohmann::json;

namespace {

// The text as JSON; throws std::runtime_error saying where it is not (never quoting the text).
json ParseJson(std::string_view text) {
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    // Only the byte position is passed on, because the library's own message can repeat a piece of
    // the text it stopped at.
    throw std::runtime_error("not valid JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const json::exception&) {
    throw std::runtime_error("not valid JSON");
  }
}

// The object at `key` of `j` (json::out_of_range when it is missing).
const json& ObjectAt(const json& j, const char* key) {
  const json& v = j.at(key);
  if (!v.is_object()) throw std::runtime_error("\"" + std::string(key) + "\" is not an object");
  return v;
}

// An integer field from lo to hi. The library's own conversions would wrap a larger one (a step
// count of 3000000000 read as an int is negative).
int64_t IntegerIn(const json& v, const char* what, int64_t lo, int64_t hi) {
  if (!v.is_number_integer()) throw std::runtime_error(std::string(what) + " is not an integer");
  // A non-negative number in a parsed text is held as unsigned, so it is compared as unsigned with
  // `hi`, which must not be negative. `lo` is tested for signed values only: the callers pass 0 or
  // INT64_MIN, and no unsigned value lies below either. Steps of 3000000000 are over INT_MAX
  // (2147483647) and are refused, and -1 fails against `lo` 0.
  const bool in = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                         : v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
  if (!in)
    throw std::runtime_error(std::string(what) + " is out of range (" + std::to_string(lo) + " to " +
                             std::to_string(hi) + ")");
  return v.is_number_unsigned() ? static_cast<int64_t>(v.get<uint64_t>()) : v.get<int64_t>();
}

double NumberIn(const json& v, const char* what, double lo, double hi) {
  if (!v.is_number()) throw std::runtime_error(std::string(what) + " is not a number");
  const double d = v.get<double>();
  // Written as a negated "inside the range" so that a NaN, for which both comparisons are false,
  // is refused as well.
  if (!(d >= lo && d <= hi)) throw std::runtime_error(std::string(what) + " is out of range");
  return d;
}

}  // namespace

bool IsPlayerId(const std::string& id) {
  // The length is tested first, so `id[0]` and `begin() + 1` exist when they are reached; an empty
  // id stops there.
  return id.size() == 21 && id[0] == 'g' &&
         std::all_of(id.begin() + 1, id.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

PlayGamesProfile ReadPlayGamesProfile(std::string_view text) {
  const json j = ParseJson(text);
  if (!j.is_object()) throw std::runtime_error("not a JSON object");
  PlayGamesProfile p;
  // The catch below takes only the library's exceptions, such as a missing key or a string where a
  // number belongs. The std::runtime_error of ObjectAt, IntegerIn and NumberIn is not one of them,
  // so it passes through with its more exact message.
  try {
    p.playerId = j.at("playerId").get<std::string>();
    p.name = j.at("name").get<std::string>();
    for (const auto& [id, a] : ObjectAt(j, "achievements").items()) {
      PlayGamesAchievementState s;
      s.unlocked = a.at("unlocked").get<bool>();
      s.progress = NumberIn(a.at("progress"), "an achievement's progress", 0, 100);
      s.steps = static_cast<int>(IntegerIn(a.at("steps"), "an achievement's steps", 0, INT_MAX));
      p.achievements[id] = s;
    }
    for (const auto& [id, score] : ObjectAt(j, "leaderboards").items())
      p.best[id] = IntegerIn(score, "a leaderboard score", INT64_MIN, INT64_MAX);
  } catch (const json::exception&) {
    throw std::runtime_error("a field is missing or has the wrong type");
  }
  if (!IsPlayerId(p.playerId)) throw std::runtime_error("the player id is not \"g\" and 20 digits");
  return p;
}

void ReadSavedGameMetadata(std::string_view text, PlayGamesClient::SavedGame& g) {
  const json j = ParseJson(text);
  if (!j.is_object()) throw std::runtime_error("not a JSON object");
  try {
    // Only these three fields are set; the name and the valid flag stay as the caller made them.
    g.description = j.at("description").get<std::string>();
    g.playedSeconds = NumberIn(j.at("playedSeconds"), "the played time", 0, DBL_MAX);
    g.modifiedUnixSeconds = IntegerIn(j.at("modified"), "the modification time", 0, INT64_MAX);
  } catch (const json::exception&) {
    throw std::runtime_error("a field is missing or has the wrong type");
  }
}

std::string PlayGamesProfileText(const PlayGamesProfile& p) {
  // Starts as an object, not as a default json, which is null: with no achievements the loop adds
  // nothing, and ObjectAt would refuse the null when the profile is read again. `best` below
  // starts the same way.
  json achievements = json::object();
  for (const auto& [id, s] : p.achievements)
    achievements[id] = {{"unlocked", s.unlocked}, {"progress", s.progress}, {"steps", s.steps}};
  json best = json::object();
  for (const auto& [id, score] : p.best) best[id] = score;
  const json j = {
      {"playerId", p.playerId}, {"name", p.name}, {"achievements", achievements}, {"leaderboards", best}};
  // `dump` throws when a string is not valid UTF-8, so a caller must expect an exception from
  // here; the store's Write calls this inside its try block.
  return j.dump(2) + "\n";
}

std::string SavedGameMetadataText(const PlayGamesClient::SavedGame& g) {
  const json j = {{"description", g.description},
                  {"playedSeconds", g.playedSeconds},
                  {"modified", g.modifiedUnixSeconds}};
  return j.dump(2) + "\n";
}

}  // namespace rebound
