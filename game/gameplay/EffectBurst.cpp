#include "game/gameplay/EffectBurst.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"

namespace game {

void EffectBurst::Awake() {
  std::vector<rebound::MeshRenderer*> renderers;
  gameObject()->GetComponentsInChildren(renderers, true);
  for (rebound::MeshRenderer* r : renderers) {
    const float alpha = r->sharedMaterial() ? r->sharedMaterial()->color.a : 1.0f;
    r->material()->transparent = true;  // its own copy: the fade must not reach other objects
    faded_.push_back({r, alpha});
  }
}

void EffectBurst::OnEnable() {
  start_ = world().context().time.time;
  Show(0);
}

void EffectBurst::Update() {
  const float t = duration > 0 ? static_cast<float>((world().context().time.time - start_) / duration) : 1.0f;
  if (t >= 1) {
    world().context().pools.Recycle(gameObject());  // from here on this object is inactive
    return;
  }
  Show(t);
}

void EffectBurst::Show(float t) {
  const float scale = scaleFrom + (scaleTo - scaleFrom) * t;
  gameObject()->SetLocalScale({scale, scale, scale});
  // Eased out: most of the fading comes late, so the burst is seen at its full strength first.
  const float strength = 1 - t * t;
  for (const Faded& f : faded_)
    if (rebound::MeshRenderer* r = f.renderer.Get()) r->material()->color.a = f.alpha * strength;
}

void EffectBurst::Load(const rebound::Properties& props) {
  duration = props.Float("duration", duration);
  scaleFrom = props.Float("scaleFrom", scaleFrom);
  scaleTo = props.Float("scaleTo", scaleTo);
}

}  // namespace game
