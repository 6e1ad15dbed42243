// Keeps a flat visual turned towards the main camera, with the world's up kept as its up.
#pragma once
#include "engine/core/Behaviour.h"

namespace game {

class Billboard : public rebound::Behaviour {
 public:
  // true: face the camera; false: face the camera's position mirrored through the world origin.
  bool foward = true;

  void Update() override;
  void Load(const rebound::Properties& props) override;
};

}  // namespace game
