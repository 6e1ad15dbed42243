#include "game/core/GameServices.h"

#include "engine/core/Context.h"

namespace game {

// Until the data store lands these only leave a line on the debug log.
namespace {
void Note(const std::string& what) { rebound::Context::Current().log.Info("data: " + what); }
}  // namespace

void AddPlayCount() { Note("AddPlayCount"); }
void SetScore(int score) { Note("SetScore " + std::to_string(score)); }
void CheckAchievements() { Note("CheckAchievements"); }
void SaveGameInfo() { Note("Save_GameInfo"); }
bool CheckRatingActivity() { return false; }
void SetAppRatingComplete() { Note("AppRatingComplete"); }
void GameQuit() { Note("GameQuit"); }
void CloudSave() { Note("CloudSave"); }
void Toast(const std::string& text) { Note("toast " + text); }

}  // namespace game
