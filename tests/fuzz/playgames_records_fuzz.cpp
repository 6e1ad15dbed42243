// libFuzzer target for the desktop Play Games backend's file readers: the first byte picks the
// profile or a saved game's metadata, the rest is the file's text. Whatever is refused is a
// std::runtime_error of one bounded line; whatever is accepted holds only values its fields can,
// and is written back to a text that reads as the same values.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/services/desktop/PlayGamesRecords.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

void RequireOneLine(const std::runtime_error& e) {
  const std::string what = e.what();
  Require(!what.empty() && what.size() <= 300 && what.find('\n') == std::string::npos);
}

void Profile(const std::string& text) {
  rebound::PlayGamesProfile p;
  try {
    p = rebound::ReadPlayGamesProfile(text);
  } catch (const std::runtime_error& e) {
    RequireOneLine(e);
    return;
  }
  Require(rebound::IsPlayerId(p.playerId));
  for (const auto& [id, a] : p.achievements) Require(a.progress >= 0 && a.progress <= 100 && a.steps >= 0);
  Require(rebound::ReadPlayGamesProfile(rebound::PlayGamesProfileText(p)) == p);
}

void Metadata(const std::string& text) {
  rebound::PlayGamesClient::SavedGame g;
  try {
    rebound::ReadSavedGameMetadata(text, g);
  } catch (const std::runtime_error& e) {
    RequireOneLine(e);
    return;
  }
  Require(g.playedSeconds >= 0 && g.modifiedUnixSeconds >= 0);
  rebound::PlayGamesClient::SavedGame back;
  rebound::ReadSavedGameMetadata(rebound::SavedGameMetadataText(g), back);
  Require(back.description == g.description && back.playedSeconds == g.playedSeconds &&
          back.modifiedUnixSeconds == g.modifiedUnixSeconds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2)
    Metadata(text);
  else
    Profile(text);
  return 0;
}
