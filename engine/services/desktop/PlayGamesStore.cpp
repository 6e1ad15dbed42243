// The profile and the saved games on disk (worker thread only).
#include "engine/services/desktop/PlayGamesStore.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/platform/Files.h"

namespace rebound {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

bool IsPlayerId(const std::string& id) {
  return id.size() == 21 && id[0] == 'g' &&
         std::all_of(id.begin() + 1, id.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Throws std::runtime_error saying what is wrong (never quoting the text).
PlayGamesProfile ParseProfile(const std::string& text) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    throw std::runtime_error("not valid JSON (at byte " + std::to_string(e.byte) + ")");
  }
  if (!j.is_object()) throw std::runtime_error("not a JSON object");
  PlayGamesProfile p;
  try {
    p.playerId = j.at("playerId").get<std::string>();
    p.name = j.at("name").get<std::string>();
    for (const auto& [id, a] : j.at("achievements").items()) {
      PlayGamesAchievementState s;
      s.unlocked = a.at("unlocked").get<bool>();
      s.progress = a.at("progress").get<double>();
      s.steps = a.at("steps").get<int>();
      p.achievements[id] = s;
    }
    for (const auto& [id, score] : j.at("leaderboards").items()) {
      if (!score.is_number_integer()) throw std::runtime_error("a leaderboard score is not an integer");
      p.best[id] = score.get<int64_t>();
    }
  } catch (const json::exception&) {
    throw std::runtime_error("a field is missing or has the wrong type");
  }
  if (!IsPlayerId(p.playerId)) throw std::runtime_error("the player id is not \"g\" and 20 digits");
  return p;
}

std::string ProfileText(const PlayGamesProfile& p) {
  json achievements = json::object();
  for (const auto& [id, s] : p.achievements)
    achievements[id] = {{"unlocked", s.unlocked}, {"progress", s.progress}, {"steps", s.steps}};
  json best = json::object();
  for (const auto& [id, score] : p.best) best[id] = score;
  const json j = {
      {"playerId", p.playerId}, {"name", p.name}, {"achievements", achievements}, {"leaderboards", best}};
  return j.dump(2) + "\n";
}

int64_t NowUnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool IsSavedGameName(const std::string& name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
           ch == '.' || ch == '_' || ch == '~';
  });
}

PlayGamesStore::PlayGamesStore(const std::string& dataFolder)
    : folder(dataFolder + "/playgames"),
      profilePath(folder + "/profile.json"),
      savedFolder(folder + "/saved") {}

bool PlayGamesStore::Load(const std::string& newId, PlayGamesNotes& notes) {
  if (loaded) return true;
  if (const auto text = ReadTextFile(profilePath)) {
    try {
      profile = ParseProfile(*text);
      loaded = true;
      return true;
    } catch (const std::exception& e) {
      try {
        const std::string aside = KeepAside(profilePath);
        notes.Error("Play Games: the profile " + profilePath + " is damaged (" + e.what() +
                    "); kept aside as " + aside + ", a new player starts");
      } catch (const std::exception& moved) {
        notes.Error("Play Games: the profile " + profilePath + " is damaged (" + e.what() +
                    ") and cannot be kept aside (" + moved.what() + "); sign-in fails");
        return false;
      }
    }
  }
  if (!IsPlayerId(newId)) {
    notes.Error("Play Games: no player id to start a profile with");
    return false;
  }
  PlayGamesProfile fresh;
  fresh.playerId = newId;
  if (!Write(fresh, notes)) return false;
  profile = std::move(fresh);
  loaded = true;
  return true;
}

bool PlayGamesStore::Write(const PlayGamesProfile& p, PlayGamesNotes& notes) {
  try {
    CreateDirectories(folder);
    WriteFileAtomic(profilePath, ProfileText(p));
    return true;
  } catch (const std::exception& e) {
    notes.Error(std::string("Play Games: ") + e.what());
    return false;
  }
}

PlayGamesStore::SavedGame PlayGamesStore::Describe(const std::string& name, PlayGamesNotes& notes) const {
  SavedGame g;
  g.name = name;
  g.valid = true;
  const auto text = ReadTextFile(MetaPath(name));
  if (!text) return g;
  try {
    const json j = json::parse(*text);
    g.description = j.at("description").get<std::string>();
    g.playedSeconds = j.at("playedSeconds").get<double>();
    g.modifiedUnixSeconds = j.at("modified").get<int64_t>();
  } catch (const json::exception&) {
    notes.Warning("Play Games: the saved game metadata " + MetaPath(name) +
                  " is damaged; it reads as empty until the next commit");
    g.description.clear();
    g.playedSeconds = 0;
    g.modifiedUnixSeconds = 0;
  }
  return g;
}

std::vector<PlayGamesStore::SavedGame> PlayGamesStore::List(PlayGamesNotes& notes) const {
  std::vector<SavedGame> out;
  std::error_code ec;
  for (fs::directory_iterator it(savedFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    if (p.extension() != ".json") continue;
    const std::string name = p.stem().string();
    if (IsSavedGameName(name)) out.push_back(Describe(name, notes));
  }
  std::sort(out.begin(), out.end(), [](const SavedGame& a, const SavedGame& b) {
    return a.modifiedUnixSeconds != b.modifiedUnixSeconds ? a.modifiedUnixSeconds > b.modifiedUnixSeconds
                                                          : a.name < b.name;
  });
  return out;
}

bool PlayGamesStore::Read(const std::string& name, std::vector<uint8_t>& data, PlayGamesNotes& notes) const {
  if (!FileExists(DataPath(name))) {
    data.clear();  // opened but never committed: empty
    return true;
  }
  const auto text = ReadTextFile(DataPath(name));
  if (!text) {
    notes.Error("Play Games: cannot read " + DataPath(name));
    return false;
  }
  data.assign(text->begin(), text->end());
  return true;
}

bool PlayGamesStore::Commit(SavedGame& game, const std::vector<uint8_t>& data, PlayGamesNotes& notes) {
  try {
    CreateDirectories(savedFolder);
    const std::string meta = MetaPath(game.name);
    if (const auto old = ReadTextFile(meta); old && !json::accept(*old)) {
      const std::string aside = KeepAside(meta);
      notes.Warning("Play Games: the damaged metadata " + meta + " was kept aside as " + aside);
    }
    game.modifiedUnixSeconds = NowUnixSeconds();
    // The data first: metadata naming a commit whose data is missing would be worse than the
    // reverse, and a reader treats missing metadata as empty.
    WriteFileAtomic(DataPath(game.name),
                    std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    const json j = {{"description", game.description},
                    {"playedSeconds", game.playedSeconds},
                    {"modified", game.modifiedUnixSeconds}};
    WriteFileAtomic(meta, j.dump(2) + "\n");
    return true;
  } catch (const std::exception& e) {
    notes.Error(std::string("Play Games: ") + e.what());
    return false;
  }
}

bool PlayGamesStore::Delete(const std::string& name, PlayGamesNotes& notes) {
  std::error_code a, b;
  fs::remove(DataPath(name), a);
  fs::remove(MetaPath(name), b);
  if (a || b) {
    notes.Error("Play Games: cannot delete the saved game " + name + ": " + (a ? a : b).message());
    return false;
  }
  return true;
}

}  // namespace rebound
