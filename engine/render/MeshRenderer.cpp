#include "engine/render/MeshRenderer.h"

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"

namespace rebound {

Material* MeshRenderer::material() {
  if (!copy_) {
    copy_ = std::make_unique<Material>(shared_ ? *shared_ : Material{});
    copy_->name += " (Instance)";
  }
  return copy_.get();
}

MeshKind MeshKindFromName(const std::string& name) {
  if (name == "box" || name == "cube") return MeshKind::Box;
  if (name == "sphere") return MeshKind::Sphere;
  if (name == "quad") return MeshKind::Quad;
  if (name == "cylinder") return MeshKind::Cylinder;
  return MeshKind::None;
}

void MeshRenderer::Load(const Properties& props) {
  mesh = MeshKindFromName(props.String("mesh", "box"));
  const std::string path = props.String("material");
  if (!path.empty()) shared_ = world().context().resources.LoadMaterial(path);
  if (props.Has("color")) material()->color = props.ColorValue("color");
  if (props.Has("renderQueue")) material()->renderQueue = props.Int("renderQueue");
}

void Camera::Load(const Properties& props) {
  orthographic = props.Bool("orthographic", false);
  fieldOfView = props.Float("fieldOfView", fieldOfView);
  orthographicSize = props.Float("orthographicSize", orthographicSize);
  nearClip = props.Float("near", nearClip);
  farClip = props.Float("far", farClip);
  background = props.ColorValue("background", background);
  isMain = props.Bool("isMain", isMain);
}

Camera* Camera::main(const World& world) {
  for (GameObject* root : world.RootObjects()) {
    std::vector<Camera*> found;
    root->GetComponentsInChildren(found, false);
    for (Camera* c : found)
      if (c->isMain && c->isActiveAndEnabled()) return c;
  }
  return nullptr;
}

}  // namespace rebound
