#include "game/gameplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Input.h"
#include "engine/physics/Physics.h"
#include "game/GameApp.h"
#include "game/core/GameManager.h"
#include "game/gameplay/ObjectComponent.h"
#include "game/gameplay/PlayerController.h"

namespace game {

using Mode = GameManager::ModeStates;
using rebound::Vec3;

namespace {

// A rough model of the character's flight, good enough to look a second ahead: gravity, the
// side walls' turn, the floor's and ceiling's kicks. Obstacles fall at their speed or rest.
// Everything it knows of the character is read from the game when it is made, so a changed
// impulse, mass or gravity setting changes the bot's idea of the flight with it.
struct Hazard {
  Vec3 at;
  float fall;  // units per second; 0 for a dropped one
};

constexpr float kHorizon = 1.4f;  // seconds looked ahead
constexpr float kStep = 1.0f / 30.0f;
constexpr float kReach = 0.45f + 0.35f + 0.15f;  // both radii and a margin

struct Flight {
  Vec3 p, v;
};

class FlightModel {
 public:
  // Empty without a character in play.
  static std::optional<FlightModel> FromGame() {
    GameManager* gm = GameManager::Instance();
    PlayerController* pc = gm ? gm->PC_.Get() : nullptr;
    rebound::GameObject* player = pc ? pc->gameObject() : nullptr;
    rebound::Rigidbody* rb = pc ? pc->_rigidbody.Get() : nullptr;
    if (!player || !rb) return std::nullopt;
    FlightModel m;
    m.pc_ = pc;
    m.mass_ = rb->mass();
    m.gravity_ = rb->useGravity() ? PhysicsGravity(rb->world().context()) : 0.0f;
    m.now_ = {player->position(), rb->velocity()};
    return m;
  }

  Flight Now() const { return now_; }
  // The flight right after a tap now: velocity cleared, then the jump impulse.
  Flight AfterTap() const { return {now_.p, Impulse(pc_->_isRight ? pc_->_moveRight : pc_->_moveLeft)}; }

  void Step(Flight& f) const {
    f.v.y += gravity_ * kStep;
    f.p += f.v * kStep;
    if (f.p.x <= -3.5f || f.p.x >= 3.5f) {  // a turn: up and away from the wall
      f.p.x = std::clamp(f.p.x, -3.5f, 3.5f);
      f.v = Impulse(f.p.x < 0 ? pc_->_turnRight : pc_->_turnLeft);
    }
    if (f.p.y <= -0.2f) {
      const float x = f.v.x == 0 ? PlayerController::kBottomWallRestVelocityX : f.v.x;
      f.v = Vec3(x, 0, 0) + Impulse(PlayerController::kBottomWallKick);
    }
    if (f.p.y >= 13.2f) f.v = Vec3(f.v.x, 0, 0) + Impulse(PlayerController::kTopWallKnock);
  }

 private:
  Vec3 Impulse(Vec3 impulse) const { return impulse / mass_; }

  const PlayerController* pc_ = nullptr;
  float mass_ = 1;
  float gravity_ = 0;
  Flight now_;
};

// Seconds until the flight `f` meets a hazard; kHorizon when it does not.
float TimeToHit(const FlightModel& model, Flight f, const std::vector<Hazard>& hazards) {
  for (float t = 0; t < kHorizon; t += kStep) {
    model.Step(f);
    for (const Hazard& h : hazards) {
      const float dx = h.at.x - f.p.x, dy = h.at.y - h.fall * t - f.p.y;
      if (dx * dx + dy * dy < kReach * kReach) return t;
    }
  }
  return kHorizon;
}

}  // namespace

std::optional<Vec3> AutoPlayer::Predict(float seconds, bool tap) const {
  const std::optional<FlightModel> model = FlightModel::FromGame();
  if (!model) return std::nullopt;
  Flight f = tap ? model->AfterTap() : model->Now();
  for (float t = 0; t + kStep / 2 < seconds; t += kStep) model->Step(f);
  return f.p;
}

bool AutoPlayer::ShouldTap() const {
  GameManager* gm = GameManager::Instance();
  const std::optional<FlightModel> model = FlightModel::FromGame();
  if (!model || gm->PC_->_inputDelay > 0) return false;
  std::vector<Hazard> hazards;
  if (gm->_objectList)
    for (const auto& ref : *gm->_objectList) {
      rebound::GameObject* o = ref.Get();
      if (!o || !o->activeInHierarchy()) continue;
      const auto* oc = o->GetComponent<ObjectComponent>();
      hazards.push_back({o->position(), oc && !oc->_isDrop ? oc->speed : 0.0f});
    }
  const Flight now = model->Now();
  const float stay = TimeToHit(*model, now, hazards);
  const float tap = TimeToHit(*model, model->AfterTap(), hazards);
  if (tap > stay) return true;  // a jump buys time
  if (stay < kHorizon) return false;
  return now.v.y < 0 && now.p.y < 2.0f && tap >= kHorizon;  // stay off the floor, where obstacles pile up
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
