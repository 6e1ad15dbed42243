// A falling obstacle. Steered straight down while the run is on; knocked into free fall by the
// bottom wall or another obstacle; destroyed (and scored) by an attack effect or a shield.
#pragma once
#include "engine/base/Ref.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/Physics.h"

namespace game {

class ObjectComponent : public rebound::Behaviour {
 public:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(rebound::Collider* other) override;

  void SetData(float spd) { speed = spd; }
  void OnDestroyDirection();

  rebound::Ref<rebound::Rigidbody> _rigidbody;
  rebound::Ref<rebound::SphereCollider> _sphereCol;
  bool _isDrop = false;
  float speed = 2;
};

}  // namespace game
