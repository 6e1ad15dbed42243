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
  // An obstacle closing in from above: jump sideways out of its column.
  if (gm->_objectList)
    for (const auto& ref : *gm->_objectList) {
      rebound::GameObject* o = ref.Get();
      if (!o || !o->activeInHierarchy()) continue;
      const rebound::Vec3 q = o->position();
      if (std::abs(q.x - p.x) < 0.9f && q.y > p.y && q.y - p.y < 1.6f) return true;
    }
  return v.y < 0 && p.y < 4.5f;  // falling into the lower field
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
