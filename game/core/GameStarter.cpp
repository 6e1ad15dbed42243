#include "game/core/GameStarter.h"

#include "game/core/GameManager.h"

void GameStarter::Start() {
  if (GameManager* gm = GameManager::Instance()) gm->Initialize();
}
