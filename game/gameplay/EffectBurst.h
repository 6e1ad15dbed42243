// A short visual burst of a run's event (a shield breaking, the character's end): from the moment
// it is spawned its object grows from one uniform scale to another and its meshes fade from their
// material's opacity to nothing, over `duration` seconds of game time; then it hands itself back
// to its pool. Visual only: it reads the clock and touches nothing of the play.
#pragma once
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Behaviour.h"
#include "engine/render/MeshRenderer.h"

namespace game {

class EffectBurst : public rebound::Behaviour {
 public:
  float duration = 0.4f;
  float scaleFrom = 1;
  float scaleTo = 2;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  // "duration" (seconds), "scaleFrom", "scaleTo".
  void Load(const rebound::Properties& props) override;

 private:
  void Show(float t);

  struct Faded {
    rebound::Ref<rebound::MeshRenderer> renderer;
    float alpha;  // its material's, at full strength
  };
  std::vector<Faded> faded_;
  double start_ = 0;
};

}  // namespace game
