// The profile and the saved games on disk (worker thread only); their texts are PlayGamesRecords.cpp.
#include "engine/services/desktop/PlayGamesStore.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace rebound {

namespace fs = std::filesystem;

namespace {

// Reads the file at `path` within `cap` and hands its text to `take`, which throws when the text
// is not what the file should hold. Returns why the file cannot be used ("cannot be read (...)",
// "is damaged (...)"), or "" when `take` took it or nothing is there (then `found` is false).
template <class Take>
std::string UseFile(const std::string& path, size_t cap, bool& found, Take&& take) {
  std::optional<std::string> text;
  // True from the start, so a file that is there but cannot be read still counts as found. The
  // callers tell three cases apart: no reason and found (usable), no reason and not found
  // (missing), and a reason (present but unusable).
  found = true;
  try {
    text = ReadFile(path, cap);
  } catch (const UnusableFile& e) {
    return "cannot be read (" + e.reason() + ")";
  }
  if (!text) {
    found = false;
    return {};
  }
  try {
    // `take` may have changed its target before it threw, so a caller must not use a partly filled
    // result when a reason comes back.
    take(*text);
  } catch (const std::exception& e) {
    return std::string("is damaged (") + e.what() + ")";
  }
  return {};
}

int64_t NowUnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool IsSavedGameName(const std::string& name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  // The ranges are spelled out so that the result does not depend on the locale, as isalnum would.
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
           ch == '.' || ch == '_' || ch == '~';
  });
}

// The members are initialised in the order the struct declares them, so `folder` must stay
// declared before the two paths built from it.
PlayGamesStore::PlayGamesStore(const std::string& dataFolder)
    : folder(dataFolder + "/playgames"),
      profilePath(folder + "/profile.json"),
      savedFolder(folder + "/saved") {}

void PlayGamesStore::RemoveStaleTemporaries(PlayGamesNotes& notes) const {
  // The qualified name picks the free function for one target file; unqualified, it would find
  // this member.
  std::vector<std::string> problems = rebound::RemoveStaleTemporaries(profilePath);
  // The saved games' files are many: each one whose name a temporary carries.
  std::vector<std::string> targets;
  std::error_code ec;
  // With no saved games folder yet, the iterator sets `ec` and the loop does not run; that is not
  // reported.
  for (fs::directory_iterator it(savedFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The last ".tmp." is the one that counts, because a saved game's own name may contain it.
    // "game1.bin.tmp.7" gives the target "game1.bin", while a finished file "a.tmp.b.bin" is cut
    // to "a", which has neither extension and is passed over.
    const size_t tmp = name.rfind(".tmp.");
    if (tmp == std::string::npos) continue;
    const fs::path target(name.substr(0, tmp));
    if ((target.extension() == ".bin" || target.extension() == ".json") &&
        IsSavedGameName(target.stem().string()))
      targets.push_back((fs::path(savedFolder) / target).string());
  }
  // One target may have left several temporaries; sorting brings equal names together so that
  // `unique` can drop the repeats and each target is cleaned once. The removal waits until the
  // folder has been walked, so the walk does not change what it is reading.
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  for (const std::string& target : targets)
    for (std::string& problem : rebound::RemoveStaleTemporaries(target))
      problems.push_back(std::move(problem));
  for (const std::string& problem : problems) notes.Warning("Play Games: " + problem);
}

bool PlayGamesStore::Load(const std::string& newId, PlayGamesNotes& notes) {
  // Once a profile is loaded, later calls succeed at once and `newId` is not looked at; it matters
  // only when a new profile has to be started.
  if (loaded) return true;
  if (refused) return false;
  bool found = false;
  // Read into a local, so `profile` keeps its old value when the reader throws.
  PlayGamesProfile read;
  const std::string problem = UseFile(profilePath, kPlayGamesProfileCap, found,
                                      [&](const std::string& text) { read = ReadPlayGamesProfile(text); });
  if (found && problem.empty()) {
    profile = std::move(read);
    loaded = true;
    return true;
  }
  // The file is there but unusable. Moving it aside frees the path, and the code then goes on to
  // start a new player, as it does when there was no file.
  if (found) {
    try {
      const std::string aside = KeepAside(profilePath);
      notes.Error("Play Games: the profile " + profilePath + " " + problem + "; kept aside as " + aside +
                  ", a new player starts");
    } catch (const std::exception& moved) {
      // Makes later calls return false at the top, without trying the file again or repeating the
      // message. No write follows either, since Change needs `loaded`.
      refused = true;
      notes.Error("Play Games: the profile " + profilePath + " " + problem + " and cannot be kept aside (" +
                  moved.what() + "); it is left as it is and the game plays signed out");
      return false;
    }
  }
  if (!IsPlayerId(newId)) {
    notes.Error("Play Games: no player id to start a profile with");
    return false;
  }
  PlayGamesProfile fresh;
  fresh.playerId = newId;
  // The new profile is adopted only once it is on disk. If the write fails, `loaded` stays false
  // without `refused`, so a later Load tries again.
  if (!Write(fresh, notes)) return false;
  profile = std::move(fresh);
  loaded = true;
  return true;
}

// Turns every standard exception, from making the folder or the text as well as from writing, into
// a note and false; Load and Change keep their old profile on that result.
bool PlayGamesStore::Write(const PlayGamesProfile& p, PlayGamesNotes& notes) {
  try {
    CreateDirectories(folder);
    WriteFileAtomic(profilePath, PlayGamesProfileText(p));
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
  bool found = false;
  const std::string problem = UseFile(MetaPath(name), kSavedGameMetadataCap, found,
                                      [&](const std::string& text) { ReadSavedGameMetadata(text, g); });
  // A missing file gives no reason, so it passes without a warning and `g` goes back with just its
  // name and the valid flag set here.
  if (!problem.empty()) {
    notes.Warning("Play Games: the saved game metadata " + MetaPath(name) + " " + problem +
                  "; it reads as empty until the next commit keeps it aside");
    // A new value and not `g`, which may be half filled: a description could have been read before
    // the played time was refused.
    const SavedGame empty{name, "", 0, 0, true};
    return empty;
  }
  return g;
}

std::vector<PlayGamesStore::SavedGame> PlayGamesStore::List(PlayGamesNotes& notes) const {
  std::vector<SavedGame> out;
  std::error_code ec;
  for (fs::directory_iterator it(savedFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    // The metadata file is what makes a game listed; a data file alone is not. A temporary such as
    // "game1.json.tmp.7" has the extension ".7" and is skipped.
    if (p.extension() != ".json") continue;
    const std::string name = p.stem().string();
    if (IsSavedGameName(name)) out.push_back(Describe(name, notes));
  }
  // The folder is walked in no set order, so equal times are settled by name, which is unique
  // here; the list is then the same on each reading. Games with a time of 0 come last.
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
  bool found = false;
  const std::string problem = UseFile(DataPath(name), kSavedGameDataCap, found, [&](const std::string& text) {
    data.assign(text.begin(), text.end());
  });
  // The file can vanish between the check above and the reading. That leaves no reason but `found`
  // false, and it is an error here, not an empty game.
  if (problem.empty() && found) return true;
  data.clear();
  notes.Error("Play Games: the saved game " + DataPath(name) + " " + (found ? problem : "is gone"));
  return false;
}

bool PlayGamesStore::Commit(SavedGame& game, const std::vector<uint8_t>& data, PlayGamesNotes& notes) {
  if (data.size() > kSavedGameDataCap) {
    notes.Error("Play Games: a saved game holds at most " + std::to_string(kSavedGameDataCap) +
                " bytes, not " + std::to_string(data.size()));
    return false;
  }
  try {
    CreateDirectories(savedFolder);
    const std::string meta = MetaPath(game.name);
    // What could not be read goes aside before anything is written; if it cannot, KeepAside
    // throws and nothing is.
    const auto keepAsideIfUnusable = [&](const std::string& path, size_t cap, auto take) {
      bool found = false;
      if (const std::string why = UseFile(path, cap, found, take); !why.empty()) {
        const std::string aside = KeepAside(path);
        notes.Warning("Play Games: " + path + " " + why + "; kept aside as " + aside);
      }
    };
    // Data has no format to check, so its `take` accepts any text and only an unreadable or
    // oversized file goes aside; metadata must also parse.
    keepAsideIfUnusable(DataPath(game.name), kSavedGameDataCap, [](const std::string&) {});
    keepAsideIfUnusable(meta, kSavedGameMetadataCap, [](const std::string& text) {
      SavedGame ignored;
      ReadSavedGameMetadata(text, ignored);
    });
    game.modifiedUnixSeconds = NowUnixSeconds();
    // The data first: metadata naming a commit whose data is missing would be worse than the
    // reverse, and a reader treats missing metadata as empty.
    WriteFileAtomic(DataPath(game.name),
                    std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    WriteFileAtomic(meta, SavedGameMetadataText(game));
    return true;
  } catch (const std::exception& e) {
    notes.Error(std::string("Play Games: ") + e.what());
    return false;
  }
}

// Removing a file that is not there sets no error, so deleting a game that was never committed
// succeeds. Both removals are tried even if the first fails, and the message gives the data file's
// error when both do.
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
