// The character: a physics body bouncing inside the walled playfield. A tap zeroes its velocity
// and pushes it up and towards the side it travels to; walls score and bounce it; obstacles end
// the run unless a shield or a power attack protects it; items start their effects.
#pragma once
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/physics/Physics.h"

namespace game {

class PlayerController : public rebound::Behaviour {
 public:
  void Awake() override;
  void Update() override;
  void OnTriggerEnter(rebound::Collider* other) override;

  void SetDate();
  void Jump();
  void Turn();
  void OnPowerAttack(rebound::Vec3 position);
  rebound::Task PowerAttackDirection(rebound::Vec3 position);
  void OnShield(bool state);
  // The shield giving way to an obstacle is felt: a sound of its own and a burst where the bubble
  // was. Sight and sound only.
  void OnShieldBreak();
  void PlayerPause();

  // The walls' kicks, impulses applied after the y velocity is cleared. The bottom wall pushes a
  // character that has come to rest sideways along x first.
  static constexpr rebound::Vec3 kTopWallKnock{0, -10, 0};
  static constexpr rebound::Vec3 kBottomWallKick{0, 12, 0};
  static constexpr float kBottomWallRestVelocityX = -2.5f;

  // ---- fields, in declaration order ----
  rebound::Ref<rebound::Rigidbody> _rigidbody;
  bool _death = false;
  bool _isRight = false;
  bool _onShield = false;
  bool _onPowerAttack = false;
  rebound::Ref<rebound::GameObject> _shieldEffect;
  float _inputDelay = 0;
  float _interval = 0.2f;
  rebound::Vec3 _moveRight{3.25f, 5.5f, 0};
  rebound::Vec3 _moveLeft{-3.25f, 5.5f, 0};
  rebound::Vec3 _turnRight{3.25f, 5.5f, 0};
  rebound::Vec3 _turnLeft{-3.25f, 5.5f, 0};
  rebound::WaitForSeconds _delay_atkEffect{0.5f};
};

}  // namespace game
