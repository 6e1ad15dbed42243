#include "game/gameplay/AutoPlayer.h"

#include <cmath>

#include "engine/core/Context.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "game/core/GameManager.h"
#include "game/gameplay/ObjectComponent.h"
#include "game/gameplay/PlayerController.h"

namespace game {

using Mode = GameManager::ModeStates;

bool AutoPlayer::ShouldTap() const {
  GameManager* gm = GameManager::Instance();
  PlayerController* pc = gm ? gm->PC_.Get() : nullptr;
  rebound::GameObject* player = pc ? pc->gameObject() : nullptr;
  rebound::Rigidbody* rb = pc ? pc->_rigidbody.Get() : nullptr;
  if (!player || !rb) return false;
  const rebound::Vec3 p = player->position();
  const rebound::Vec3 v = rb->velocity();
  // A jump goes up and sideways: never into an obstacle falling right above, and always away
  // from one about to land on the character from the side it is heading to.
  bool blockedAbove = false;
  if (gm->_objectList)
    for (const auto& ref : *gm->_objectList) {
      rebound::GameObject* o = ref.Get();
      if (!o || !o->activeInHierarchy()) continue;
      const rebound::Vec3 q = o->position();
      const float dx = q.x - p.x, dy = q.y - p.y;
      if (dy > 0 && dy < 3.5f && std::abs(dx) < 1.3f) blockedAbove = true;
    }
  if (blockedAbove) return false;
  return v.y < 0 && p.y < 2.0f;  // falling towards the floor, where dropped obstacles pile up
}

void AutoPlayer::Feed(rebound::Input& input, const rebound::Time& time) {
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->_initialized) return;
  const rebound::Vec2 finger{360, 1100};
  if (input.touchCount() > 0) input.SetFinger(false, finger);
  switch (gm->CurrentModeState) {
    case Mode::Main:
      if (time.time - lastAction_ > 1.0) {
        input.QueueClick("button_start");
        lastAction_ = time.time;
      }
      gameOverSince_ = -1;
      break;
    case Mode::GameOver:
      if (gameOverSince_ < 0) gameOverSince_ = time.time;
      if (time.time - gameOverSince_ > 1.0) {
        input.QueueClick("button_retry");
        gameOverSince_ = -1;
      }
      break;
    case Mode::GamePlay:
      gameOverSince_ = -1;
      if (ShouldTap()) input.SetFinger(true, finger);
      break;
  }
}

}  // namespace game
