/*
 * Runs three managers' Initialize calls in a fixed order, one after another; a data store or sound
 * manager whose Instance() is null is skipped silently.
 */
#include "game/data/DataStartup.h"

#include "engine/core/Context.h"
#include "game/audio/SoundManager.h"
#include "game/data/DataManager.h"
#include "game/ui/ShowToast.h"

namespace game {

void InitializePersistence(rebound::Context& ctx) {
  (void)ctx;  // the managers reach the current context themselves
  ShowToast::Instance().Initialize();
  if (DataManager* data = DataManager::Instance()) data->Initialize();
  if (SoundManager* sound = SoundManager::Instance()) sound->Initialize();
}

}  // namespace game
