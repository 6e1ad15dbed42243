/*
 * Lowers the item in its parent's space while the mode is GamePlay, and recycles it to its pool
 * when it touches an object tagged Player or BottomWall.
 */
#include "game/gameplay/ItemComponent.h"

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "game/core/GameManager.h"

namespace game {

void ItemComponent::Update() {
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->CurrentModeState != GameManager::ModeStates::GamePlay) return;
  rebound::Vec3 p = gameObject()->localPosition();
  // Scaled by frame time: speed 2 over 0.02 s lowers it by 0.04.
  p.y -= speed * world().context().time.deltaTime;
  gameObject()->SetLocalPosition(p);
}

void ItemComponent::OnTriggerEnter(rebound::Collider* other) {
  rebound::GameObject* go = other ? other->gameObject() : nullptr;
  if (go && (go->CompareTag("Player") || go->CompareTag("BottomWall")))
    world().context().pools.Recycle(gameObject());
}

}  // namespace game
