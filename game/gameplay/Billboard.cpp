/*
 * Each frame, turns the object so that its local +z points at a target taken from the main
 * camera's position; with no camera, or with the object on the target, the last rotation stays.
 */
#include "game/gameplay/Billboard.h"

#include <cmath>

#include "engine/base/Math.h"
#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/render/MeshRenderer.h"

namespace game {

void Billboard::Update() {
  const rebound::Camera* cam = rebound::Camera::main(world());
  rebound::GameObject* go = gameObject();
  if (!cam || !go) return;
  const rebound::Vec3 camPos = cam->gameObject()->position();
  const rebound::Vec3 target = foward ? camPos : -camPos;
  const rebound::Vec3 d = target - go->position();
  const float len = d.Length();
  if (len <= 1e-6f) return;
  // Forward (+z) onto d with no roll: yaw about the world's up, then pitch.
  constexpr float kDeg = 57.29577951308232f;
  // The clamp keeps a rounding overshoot inside asin's domain. A target straight above gives d.y /
  // len = 1 and a pitch of -90.
  const float pitch = -rebound::Asin(std::fmax(-1.0f, std::fmin(1.0f, d.y / len))) * kDeg;
  const float yaw = rebound::Atan2(d.x, d.z) * kDeg;
  go->SetEulerAngles({pitch, yaw, 0});
}

void Billboard::Load(const rebound::Properties& props) { foward = props.Bool("foward", foward); }

}  // namespace game
