#include "game/gameplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Input.h"
#include "engine/physics/Physics.h"
#include "game/core/GameManager.h"
#include "game/gameplay/ObjectComponent.h"
#include "game/gameplay/PlayerController.h"

namespace game {

using Mode = GameManager::ModeStates;
using rebound::Vec3;

namespace {

// A rough model of the character's flight, good enough to look a second ahead: gravity, the
// side walls' turn, the floor's and ceiling's kicks. Obstacles fall at their speed or rest.
struct Hazard {
  Vec3 at;
  float fall;  // units per second; 0 for a dropped one
};

constexpr float kGravity = -9.81f;
constexpr float kHorizon = 1.4f;  // seconds looked ahead
constexpr float kStep = 1.0f / 30.0f;
constexpr float kReach = 0.45f + 0.35f + 0.15f;  // both radii and a margin

// Seconds until the flight starting at (p, v) meets a hazard; kHorizon when it does not.
float TimeToHit(Vec3 p, Vec3 v, const std::vector<Hazard>& hazards) {
  for (float t = 0; t < kHorizon; t += kStep) {
    v.y += kGravity * kStep;
    p += v * kStep;
    if (p.x <= -3.5f || p.x >= 3.5f) {  // a turn: up and away from the wall
      p.x = std::clamp(p.x, -3.5f, 3.5f);
      v = {p.x < 0 ? 3.25f : -3.25f, 5.5f, 0};
    }
    if (p.y <= -0.2f) v = {v.x == 0 ? -2.5f : v.x, 12, 0};
    if (p.y >= 13.2f) v = {v.x, -10, 0};
    for (const Hazard& h : hazards) {
      const float dx = h.at.x - p.x, dy = h.at.y - h.fall * t - p.y;
      if (dx * dx + dy * dy < kReach * kReach) return t;
    }
  }
  return kHorizon;
}

}  // namespace

bool AutoPlayer::ShouldTap() const {
  GameManager* gm = GameManager::Instance();
  PlayerController* pc = gm ? gm->PC_.Get() : nullptr;
  rebound::GameObject* player = pc ? pc->gameObject() : nullptr;
  rebound::Rigidbody* rb = pc ? pc->_rigidbody.Get() : nullptr;
  if (!player || !rb || pc->_inputDelay > 0) return false;
  std::vector<Hazard> hazards;
  if (gm->_objectList)
    for (const auto& ref : *gm->_objectList) {
      rebound::GameObject* o = ref.Get();
      if (!o || !o->activeInHierarchy()) continue;
      const auto* oc = o->GetComponent<ObjectComponent>();
      hazards.push_back({o->position(), oc && !oc->_isDrop ? oc->speed : 0.0f});
    }
  const Vec3 p = player->position();
  const Vec3 v = rb->velocity();
  const Vec3 jump = pc->_isRight ? pc->_moveRight : pc->_moveLeft;
  const float stay = TimeToHit(p, v, hazards);
  const float tap = TimeToHit(p, jump, hazards);
  if (tap > stay) return true;  // a jump buys time
  if (stay < kHorizon) return false;
  return v.y < 0 && p.y < 2.0f && tap >= kHorizon;  // stay off the floor, where obstacles pile up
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
