/*
 * Moves an obstacle by script until a contact hands it to the physics engine. While steered, its
 * body is kinematic, its collider is a trigger and Update lowers it; touching an EnemyObject or
 * the BottomWall reverses all three. OnEnable restores the steered state, so an object reused from
 * the pool does not start out dropped.
 */
#include "game/gameplay/ObjectComponent.h"

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "game/core/GameManager.h"

namespace game {

using rebound::Context;

namespace {
bool InPlay() {
  GameManager* gm = GameManager::Instance();
  return gm && gm->CurrentModeState == GameManager::ModeStates::GamePlay;
}
}  // namespace

void ObjectComponent::Awake() {
  _rigidbody = gameObject()->GetComponent<rebound::Rigidbody>();
  _sphereCol = gameObject()->GetComponent<rebound::SphereCollider>();
}

void ObjectComponent::OnEnable() {
  _isDrop = false;
  if (auto* rb = _rigidbody.Get()) rb->SetKinematic(true);
  if (auto* c = _sphereCol.Get()) c->SetTrigger(true);
}

void ObjectComponent::Update() {
  if (_isDrop || !InPlay()) return;
  rebound::Vec3 p = gameObject()->localPosition();
  p.y -= speed * world().context().time.deltaTime;
  gameObject()->SetLocalPosition(p);
}

void ObjectComponent::OnTriggerEnter(rebound::Collider* other) {
  rebound::GameObject* go = other ? other->gameObject() : nullptr;
  if (!go) return;
  if (go->CompareTag("PlayerAttack")) {
    OnDestroyDirection();
  } else if ((go->CompareTag("EnemyObject") || go->CompareTag("BottomWall")) && !_isDrop) {
    // Stops Update from overwriting the position that physics now controls.
    _isDrop = true;
    if (auto* rb = _rigidbody.Get()) rb->SetKinematic(false);
    if (auto* c = _sphereCol.Get()) c->SetTrigger(false);
  }
}

void ObjectComponent::OnDestroyDirection() {
  Context& ctx = world().context();
  ctx.trace.Emit("destroyed");
  // PlayerController also calls this when a shield breaks, so both ways of destroying an obstacle
  // score one point.
  if (GameManager* gm = GameManager::Instance()) gm->AddScore(1);
  ctx.pools.Recycle(gameObject());
}

}  // namespace game
