/*
 * Initializes the game manager, creating it if needed.
 */
#include "game/core/GameStarter.h"

#include "game/core/GameManager.h"

namespace game {

void GameStarter::Start() {
  // Instance() is null once a manager was destroyed.
  if (GameManager* gm = GameManager::Instance()) gm->Initialize();
}

}  // namespace game
