// The data store and toast calls the game flow makes. They forward to DataManager and ShowToast.
#pragma once
#include <string>

namespace game {

void AddPlayCount();
void SetScore(int score);
void CheckAchievements();
void SaveGameInfo();
bool CheckRatingActivity();
void SetAppRatingComplete();
void GameQuit();
void CloudSave();
void Toast(const std::string& text);

}  // namespace game
