#include "game/ui/UiDataLink.h"

#include <stdexcept>

#include "engine/core/Context.h"
#include "game/data/DataManager.h"

namespace ui_data {

// At shutdown the store may already be gone; the managers then see the defaults.
bool StoredSoundMute() {
  const game::DataManager* d = game::DataManager::Instance();
  return d && d->SoundMute;
}

void SetStoredSoundMute(bool mute) {
  if (game::DataManager* d = game::DataManager::Instance()) d->SoundMute = mute;
}

int StoredTopScore() {
  const game::DataManager* d = game::DataManager::Instance();
  return d ? d->TopScore : 0;
}

// A save that fails (full disk, read-only folder) is reported and the game goes on with the
// value in memory; the next save tries again.
void SaveGameInfo() {
  game::DataManager* d = game::DataManager::Instance();
  if (!d) return;
  try {
    d->Save_GameInfo();
  } catch (const std::exception& e) {
    rebound::Context::Current().log.Error(std::string("save failed: ") + e.what());
  }
}

}  // namespace ui_data
