#include "app/ReplayState.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "engine/platform/Files.h"
#include "engine/platform/JsonText.h"
#include "engine/services/desktop/PlayGamesStore.h"
#include "game/data/SaveFile.h"

namespace rebound::app {
namespace {

std::string Line(const char* name, const std::string& json) {
  return std::string("state ") + name + " " + json + "\n";
}

// The profile's path relative to the data folder, as the desktop backend keeps it.
std::string ProfileFile() {
  const PlayGamesStore store("");
  return store.profilePath.substr(1);  // "/playgames/profile.json" without its folder
}

// A file's reason alone: the caller names the file.
std::string Reason(const std::exception& e) {
  const auto* unusable = dynamic_cast<const UnusableFile*>(&e);
  return unusable ? unusable->reason() : e.what();
}

game::SaveKey KeyOf(const Settings& settings) {
  return game::CheckedSaveKey(settings.Get("save.aesKey"), settings.Get("save.aesIV"));
}

}  // namespace

StartState ReadStartState(const Context& ctx) {
  StartState start;
  start.prefs = ctx.prefs;
  const std::string folder = ctx.dataFolder + "/";
  const std::string save = folder + game::kGameInfoFileName;
  try {
    if (const auto bytes = ReadFile(save, kSaveFileCap)) {
      const std::string json = game::DecodeSaveFile(*bytes, KeyOf(ctx.settings));
      // Through the record, so the line holds exactly the fields the game reads, compact.
      start.lines += Line(
          "save", game::GameInfoToJson(json.empty() ? game::GameInfoData{} : game::GameInfoFromJson(json)));
    }
  } catch (const std::exception& e) {
    start.notCarried.push_back(save + " (" + Reason(e) + ")");
  }
  const std::string profile = folder + ProfileFile();
  try {
    if (const auto text = ReadFile(profile, kSettingsFileCap)) {
      const nlohmann::json j = ParseJsonText(*text, "the profile");
      if (!j.is_object()) throw std::runtime_error("not a JSON object");
      start.lines += Line("profile", j.dump());
    }
  } catch (const std::exception& e) {
    start.notCarried.push_back(profile + " (" + Reason(e) + ")");
  }
  return start;
}

std::string PrefsLine(const StartState& start, const Preferences& now) {
  const std::string json = start.prefs.JsonText(now.KeysRead());
  return json == "{}" ? std::string() : Line("prefs", json);
}

std::vector<std::pair<std::string, std::string>> ReplayStateFiles(const Replay& replay,
                                                                  const Settings& settings) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const ReplayState& s : replay.state) {
    const std::string at = replay.source + ":" + std::to_string(s.line) + ": the state " + s.name + ": ";
    try {
      if (s.name == "save") {
        std::string file = game::EncodeSaveRecord(s.json, KeyOf(settings));
        // The game would keep an oversized save aside and start a new player instead.
        if (file.size() > kSaveFileCap)
          throw std::runtime_error("the save it makes is larger than a save may be (" +
                                   std::to_string(kSaveFileCap) + " bytes)");
        files.emplace_back(game::kGameInfoFileName, std::move(file));
      } else if (s.name == "prefs" || s.name == "profile") {
        // Their readers would take a larger file for a damaged one.
        if (s.json.size() > kSettingsFileCap)
          throw std::runtime_error("larger than its file may be (" + std::to_string(kSettingsFileCap) +
                                   " bytes)");
        if (s.name == "prefs") Preferences::CheckText(s.json, "the preferences");
        // The profile's backend reads it as it reads its own file, damaged or not.
        files.emplace_back(s.name == "prefs" ? std::string(kPreferencesFileName) : ProfileFile(), s.json);
      } else {
        throw std::runtime_error("no such part (save, profile, prefs)");
      }
    } catch (const std::exception& e) {
      throw std::runtime_error(at + e.what());
    }
  }
  return files;
}

void SeedDataFolder(const std::string& folder,
                    const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, bytes] : files) {
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    CreateDirectories(path.parent_path().string());
    WriteFileAtomic(path.string(), bytes);
  }
}

}  // namespace rebound::app
