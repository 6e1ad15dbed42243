// The data store's side of the cloud save: the confirmed save's entry and the two result
// handlers that end SocialManager's saved-games chains.
#include <exception>

#include "engine/core/Context.h"
#include "game/audio/SoundManager.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/core/GameManager.h"
#include "game/data/DataManager.h"
#include "game/social/SocialManager.h"
#include "game/ui/UIManager.h"

namespace game {

using rebound::Context;

namespace {
void Cover(bool state) {
  if (LoadingScreenManager* cover = LoadingScreenManager::Instance()) cover->OnLoadingScreenCover(state);
}
}  // namespace

// Straight to the write chain, not through the chooser: the chooser lists only existing saved
// games and offers no new one, so a player's first cloud save could never be made there.
void DataManager::CloudSave() {
  SocialManager& social = SocialManager::Instance();
  social.SaveToCloud(nullptr, [](const std::string& msg) {
    if (DataManager* data = DataManager::Instance()) data->ErrorCallback(msg);
  });
  if (social.IsCloudRequestRunning()) Cover(true);
}

void DataManager::LoadSuccess(const std::string& value) {
  Context& ctx = world().context();
  if (value.empty()) {
    ctx.log.Info(" LoadSuccess ... but, Saved Data Empty ");
  } else {
    ctx.log.Info(" LoadSuccess ... file saving. ");
    try {
      // The values are taken into the store here: it keeps them across the scene restart, and
      // its next save would otherwise write the old ones over the loaded file.
      Replace_GameInfo(value);
    } catch (const std::exception& e) {
      const std::string msg = kLoadedDataRefused + std::string(e.what());
      SocialManager::Instance().CloudEnded(false, msg);
      ErrorCallback(msg);
      return;
    }
    if (SoundManager* sound = SoundManager::Instance()) sound->SetSoundMute(SoundMute);
    if (UIManager* ui = UIManager::Instance(); ui && ui->isInitialized) {
      ui->SetSoundIcon();
      ui->SetBestScore();
    }
  }
  SocialManager::Instance().CloudEnded(false, "ok");
  Cover(false);
  if (GameManager* gm = GameManager::Instance()) gm->ResetGame();
}

void DataManager::ErrorCallback(const std::string& msg) {
  Cover(false);
  world().context().log.Info("ErrorCallback :: " + msg);
}

}  // namespace game
