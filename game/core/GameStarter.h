// Placed in the scene "Main": on its first frame it starts (or restarts) the game manager.
#pragma once
#include "engine/core/Behaviour.h"

namespace game {

class GameStarter : public rebound::Behaviour {
 public:
  void Start() override;
};

}  // namespace game
