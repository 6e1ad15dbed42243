// A falling item: drifts down while the run is on and leaves the field on touching the
// character (which starts its effect) or the bottom wall.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/physics/Physics.h"

namespace game {

class ItemComponent : public rebound::Behaviour {
 public:
  void Update() override;
  void OnTriggerEnter(rebound::Collider* other) override;
  void SetData(float spd) { speed = spd; }

  float speed = 2;
};

}  // namespace game
