#include "game/gameplay/LV0_RQChanger.h"

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"

namespace game {

void LV0_RQChanger::Load(const rebound::Properties& props) {
  _renderQueue = props.Int("renderQueue", _renderQueue);
  meshRenderPath_ = props.String("meshRender");
  const std::string mat = props.String("material");
  if (!mat.empty())
    if (const rebound::Material* m = world().context().resources.LoadMaterial(mat)) {
      ownMat_ = std::make_unique<rebound::Material>(*m);
      _mat = ownMat_.get();
    }
}

void LV0_RQChanger::Awake() {
  rebound::GameObject* go = gameObject();
  if (meshRenderPath_.empty() || !go) return;
  rebound::GameObject* target = meshRenderPath_ == "." ? go : go->Find(meshRenderPath_);
  if (target) _meshRender = target->GetComponent<rebound::MeshRenderer>();
  if (!_meshRender) world().context().log.Error("LV0_RQChanger: no renderer at " + meshRenderPath_);
}

void LV0_RQChanger::Start() {
  // The removal is due one second of game time after the first frame, whether or not the object
  // is still active then; Update checks the deadline first.
  removeAt_ = world().context().time.time + 1.0;
  scheduled_ = true;
}

void LV0_RQChanger::Update() {
  rebound::Context& ctx = world().context();
  if (scheduled_ && ctx.time.time + 1e-9 >= removeAt_) {
    ctx.world.Destroy(this);
    return;
  }
  if (rebound::MeshRenderer* r = _meshRender.Get()) _mat = r->material();
  if (_mat) _mat->renderQueue = _renderQueue;
}

}  // namespace game
