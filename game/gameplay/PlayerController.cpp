/*
 * Turns taps and trigger contacts into pushes on the character's rigidbody, and into score, sound
 * and mode changes. Awake leaves the body kinematic, SetDate releases it and prepares the shield,
 * and PlayerPause freezes it again. Before each impulse the velocity is cleared, wholly or just
 * along y, so a kick has the same strength whatever the speed before it. The shield and power
 * attack set flags that OnTriggerEnter consults when an obstacle hits.
 */
#include "game/gameplay/PlayerController.h"

#include <algorithm>
#include <string>

#include "engine/core/Context.h"
#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/gameplay/ObjectComponent.h"

namespace game {

using rebound::Context;
using rebound::GameObject;
using rebound::Vec3;

namespace {
void PlayEffect(int index) {
  if (SoundManager* s = SoundManager::Instance()) s->PlaybackSound(SoundManager::SoundType::Effect, index);
}

// Returns the attack effect to its pool however the task ends: a character destroyed in the
// middle of an attack must not leave a live attack effect in the field.
struct EffectLease {
  rebound::Ref<GameObject> effect;
  explicit EffectLease(GameObject* go) : effect(go) {}
  // A copy would recycle the same effect a second time.
  EffectLease(const EffectLease&) = delete;
  ~EffectLease() {
    if (GameObject* go = effect.Get()) go->world().context().pools.Recycle(go);
  }
};
}  // namespace

void PlayerController::Awake() {
  _rigidbody = gameObject()->GetComponent<rebound::Rigidbody>();
  if (auto* rb = _rigidbody.Get()) rb->SetKinematic(true);
  // The first tap has to wait out the interval too, counted in GamePlay time because Update counts
  // it down only in that mode.
  _inputDelay = _interval;
}

void PlayerController::SetDate() {
  _death = false;
  if (auto* rb = _rigidbody.Get()) rb->SetKinematic(false);
  GameManager* gm = GameManager::Instance();
  GameObject* shield =
      gm ? rebound::Instantiate(world(), gm->ResourcePlayerShieldObj, gameObject()) : nullptr;
  // The shield is a child of the character, so it follows it, and stays inactive until
  // OnShield(true).
  if (shield) {
    shield->SetLocalPosition({0, 0.35f, 0});
    shield->SetLocalEulerAngles({0, 0, 0});
    shield->SetActive(false);
  }
  _shieldEffect = shield;
}

void PlayerController::Update() {
  Context& ctx = world().context();
  GameManager* gm = GameManager::Instance();
  if (gm && gm->CurrentModeState == GameManager::ModeStates::GamePlay) {
    // A touch that begins during the delay is dropped, not queued. With frames of 0.03 s, seven
    // frames use up the 0.2 s and the eighth is the first that can jump.
    if (_inputDelay > 0) {
      _inputDelay -= ctx.time.deltaTime;
    } else if (ctx.input.touchCount() > 0 && ctx.input.GetTouch(0).phase == rebound::TouchPhase::Began) {
      Jump();
    }
  }
  const Vec3 p = gameObject()->position();
  // Holds the character in the field even if it moves past a wall's trigger, and pins z to 0.
  // FlightModel in AutoPlayer.cpp repeats these bounds as literals, so the two must change
  // together.
  const Vec3 clamped{std::clamp(p.x, -3.5f, 3.5f), std::clamp(p.y, -0.2f, 13.2f), 0};
  if (!(clamped == p)) gameObject()->SetPosition(clamped);
}

void PlayerController::Jump() {
  PlayEffect(1);
  _inputDelay = _interval;
  world().context().trace.Emit("tap");
  if (auto* rb = _rigidbody.Get()) {
    rb->SetVelocity({0, 0, 0});
    rb->AddForce(_isRight ? _moveRight : _moveLeft, rebound::ForceMode::Impulse);
  }
}

void PlayerController::Turn() {
  if (auto* rb = _rigidbody.Get()) {
    rb->SetVelocity({0, 0, 0});
    // Chosen by the old direction, before the flip below: a character going right gets _turnLeft,
    // and its next Jump pushes left as well. Flipping first would push it back into the wall.
    rb->AddForce(_isRight ? _turnLeft : _turnRight, rebound::ForceMode::Impulse);
  }
  _isRight = !_isRight;
}

void PlayerController::OnTriggerEnter(rebound::Collider* other) {
  GameObject* go = other ? other->gameObject() : nullptr;
  if (!go) return;
  const std::string& tag = go->tag();
  world().context().trace.Emit("contact").Str("tag", tag);
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  rebound::Rigidbody* rb = _rigidbody.Get();
  if (tag == "EnemyObject") {
    // The shield is tested before the power attack, so an obstacle uses it up even while a power
    // attack would have protected the character.
    if (_onShield) {
      OnShield(false);
      OnShieldBreak();
      if (auto* oc = go->GetComponent<ObjectComponent>()) oc->OnDestroyDirection();
    } else if (!_onPowerAttack && !_death) {
      gm->GameOver();
    }
  } else if (tag == "Item") {
    // The names compared below are those of the source objects, so the suffix of a spawned copy
    // has to go first. An item with any other name is traced but starts no effect.
    const std::string name = rebound::WithoutCloneSuffix(go->name());
    world().context().trace.Emit("pickup").Str("kind", name);
    if (name == "Item_00")
      OnPowerAttack(go->position());
    else if (name == "Item_03")
      OnShield(true);
  } else if (tag == "Special_Item") {
    world().context().trace.Emit("pickup").Str("kind", rebound::WithoutCloneSuffix(go->name()));
    gm->GetSpecialItem();
  } else if (tag == "TopWall") {
    PlayEffect(1);
    gm->AddScore(1);
    if (rb) {
      rb->SetVelocity({rb->velocity().x, 0, 0});
      rb->AddForce(kTopWallKnock, rebound::ForceMode::Impulse);
    }
  } else if (tag == "BottomWall") {
    PlayEffect(1);
    gm->AddScore(1);
    if (rb) {
      const Vec3 v = rb->velocity();
      // Rest means a velocity of exactly zero on all axes. A straight fall of (0, -4, 0) keeps x
      // at 0 and bounces straight up.
      const float x = v == Vec3(0, 0, 0) ? kBottomWallRestVelocityX : v.x;
      rb->SetVelocity({x, 0, 0});
      rb->AddForce(kBottomWallKick, rebound::ForceMode::Impulse);
    }
  } else if (tag == "LeftWall" || tag == "RightWall") {
    PlayEffect(1);
    gm->AddScore(1);
    Turn();
  }
}

void PlayerController::OnPowerAttack(Vec3 position) {
  StartTask("PowerAttackDirection", PowerAttackDirection(position));
}

rebound::Task PlayerController::PowerAttackDirection(Vec3 position) {
  PlayEffect(3);
  _onPowerAttack = true;
  GameManager* gm = GameManager::Instance();
  EffectLease lease(gm ? world().context().pools.Spawn(gm->ResourcePlayerAttackObj, gm->Root_Player.Get(),
                                                       position, Vec3(0, 0, 0))
                       : nullptr);
  // _onPowerAttack stays true across this wait of 0.5 s, during which an obstacle does not end the
  // run.
  co_await _delay_atkEffect;
  if (GameObject* fx = lease.effect.Get()) {
    // Emptied before the recycling, so that the lease's destructor does not return the same object
    // again.
    lease.effect.Reset();
    world().context().pools.Recycle(fx);
  }
  _onPowerAttack = false;
}

void PlayerController::OnShield(bool state) {
  // Only gaining the shield sounds here; its loss to an obstacle has its own sound in
  // OnShieldBreak.
  if (state) PlayEffect(2);
  _onShield = state;
  if (GameObject* s = _shieldEffect.Get()) s->SetActive(state);
}

void PlayerController::OnShieldBreak() {
  PlayEffect(SoundManager::kEffectShieldBreak);
  if (GameManager* gm = GameManager::Instance())
    world().context().pools.Spawn(gm->ResourceShieldBreakObj, gm->Root_Player.Get(), gameObject()->position(),
                                  Vec3(0, 0, 0));
}

void PlayerController::PlayerPause() {
  // Keeps later obstacle contacts from calling GameOver again, until SetDate clears it.
  _death = true;
  if (auto* rb = _rigidbody.Get()) {
    rb->SetKinematic(true);
    rb->SetVelocity({0, 0, 0});
  }
}

}  // namespace game
