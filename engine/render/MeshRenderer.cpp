/*
 * Sets up mesh renderers and cameras from properties and finds the main camera. Colour and queue
 * overrides go through material(), so they change the object's own copy and leave the shared
 * material alone. Cameras join the world's list when enabled and leave it when disabled, and
 * main() reads that list first.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"

namespace rebound {

Material* MeshRenderer::material() {
  if (!copy_) {
    // With no shared material the copy starts from a default one.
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
  if (name == "capsule") return MeshKind::Capsule;
  if (name == "star") return MeshKind::Star;
  if (name == "torus") return MeshKind::Torus;
  return MeshKind::None;
}

void MeshRenderer::Load(const Properties& props) {
  // A missing mesh gives a box, but an unknown name gives None.
  mesh = MeshKindFromName(props.String("mesh", "box"));
  const std::string path = props.String("material");
  if (!path.empty()) shared_ = world().context().resources.LoadMaterial(path);
  // Has to follow the shared material's load: the copy is taken on first use and hides shared_
  // from then on.
  if (props.Has("color")) material()->color = props.ColorValue("color");
  if (props.Has("renderQueue")) material()->renderQueue = props.Int("renderQueue");
}

void Camera::Load(const Properties& props) {
  // Falls back to false, where the other fields keep their present values.
  orthographic = props.Bool("orthographic", false);
  fieldOfView = props.Float("fieldOfView", fieldOfView);
  orthographicSize = props.Float("orthographicSize", orthographicSize);
  nearClip = props.Float("near", nearClip);
  farClip = props.Float("far", farClip);
  background = props.ColorValue("background", background);
  isMain = props.Bool("isMain", isMain);
}

void Camera::OnEnable() { world().Enabled<Camera>().Add(this); }
void Camera::OnDisable() { world().Enabled<Camera>().Remove(this); }

Camera* Camera::main(const World& world) {
  // Asked every frame by every billboard: the enabled cameras are listed, and with one main
  // camera among them (the usual case) that is the answer. With several, the first in the
  // hierarchy's order wins, as found by walking it.
  Camera* first = nullptr;
  int mains = 0;
  for (Camera* c : world.Enabled<Camera>().items())
    if (c->isMain && ++mains == 1) first = c;
  // Two mains leave the count at 2, so the list's first is dropped and the hierarchy decides.
  if (mains <= 1) return first;
  for (GameObject* root : world.RootObjects()) {
    std::vector<Camera*> found;
    root->GetComponentsInChildren(found, false);
    for (Camera* c : found)
      if (c->isMain && c->isActiveAndEnabled()) return c;
  }
  return nullptr;
}

}  // namespace rebound
