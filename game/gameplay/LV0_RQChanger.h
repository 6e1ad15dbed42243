// Forces the render queue of a renderer's first material during the first second of its life,
// then removes itself (the object stays). Nothing restores the queue afterwards.
#pragma once
#include "engine/base/Ref.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Material.h"
#include "engine/render/MeshRenderer.h"

namespace game {

class LV0_RQChanger : public rebound::Behaviour {
 public:
  rebound::Material* _mat = nullptr;
  int _renderQueue = 3000;
  rebound::Ref<rebound::MeshRenderer> _meshRender;

  void Start() override;
  void Update() override;
  // "renderQueue": int; "meshRender": child path of the renderer ("." for this object);
  // "material": a material asset whose per-object copy is forced when no renderer is named.
  void Load(const rebound::Properties& props) override;
  void Awake() override;

 private:
  double removeAt_ = 0;
  bool scheduled_ = false;
  std::string meshRenderPath_;
  std::unique_ptr<rebound::Material> ownMat_;
};

}  // namespace game
