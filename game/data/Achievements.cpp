// The achievement walk at the end of a run, and the game's Play Games project, both from the
// one table of Achievements.h.
#include "game/data/Achievements.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "game/data/DataManager.h"
#include "game/social/SocialManager.h"

namespace game {

rebound::PlayGamesCatalogue PlayGamesProject(const GPGSIds& ids) {
  rebound::PlayGamesCatalogue project;
  for (const AchievementRow& a : kAchievements) project.achievements.push_back({ids.*a.id, a.name});
  project.leaderboardId = ids.*kTopScoreLeaderboard.id;
  project.leaderboardName = kTopScoreLeaderboard.name;
  return project;
}

std::vector<std::string> DataManager::AchievementIds() {
  const GPGSIds& ids = GPGSIds::Instance();
  std::vector<std::string> out;
  for (const AchievementRow& a : kAchievements) out.push_back(ids.*a.id);
  return out;
}

std::vector<int32_t> DataManager::AchievementThresholds() {
  std::vector<int32_t> out;
  for (const AchievementRow& a : kAchievements) out.push_back(a.threshold);
  return out;
}

// Walked only while a player is signed in: a report made signed out can only fail. On a phone
// the client is the Play Games SDK, on desktop the local profile; both sit behind the same client.
//
// A visit whose best score has reached the threshold reports the achievement as unlocked. The
// clear flag is set by the report's success, which arrives on a later frame, after the score
// board has saved: so once every report of this walk has answered, the store saves again if a
// flag was set, and a launch that ends here does not report the same unlock at the next one. A
// walk whose reports all failed saves nothing more, and its flags are reported again at the next
// walk. Unlocking twice is harmless; losing an unlock is not.
void DataManager::CheckAchievements() {
  if (!SocialManager::IsLoggedIn()) return;
  FixListValueCount(AchievementsClearList, _achievementsCnt);
  const size_t n = std::min({_gpgsIds.size(), _check_param.size(), AchievementsClearList.size()});
  std::vector<size_t> due;
  for (size_t i = 0; i < n; ++i)
    if (AchievementsClearList[i] == 0 && TopScore >= _check_param[i]) due.push_back(i);
  struct Walk {
    size_t waiting;
    bool cleared = false;
  };
  const auto walk = std::make_shared<Walk>(Walk{due.size()});
  for (size_t i : due)
    SocialManager::Instance().ReportAchievement(_gpgsIds[i], 100.0f,
                                                [i, walk, self = rebound::Ref<DataManager>(this)](bool ok) {
                                                  DataManager* data = self.Get();
                                                  if (ok && data && i < data->AchievementsClearList.size()) {
                                                    data->AchievementsClearList[i] = 1;
                                                    walk->cleared = true;
                                                  }
                                                  if (--walk->waiting == 0 && walk->cleared && data)
                                                    data->SaveOrLog("the achievements' clear flags");
                                                });
}

}  // namespace game
