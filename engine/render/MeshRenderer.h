// Draws a built-in mesh with a material. The shared material comes from the resource cache;
// material() makes (once) a per-object copy that can be changed without touching others.
// The renderer reads these components; nothing here touches the graphics API.
#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Material.h"

namespace rebound {

// The built-in meshes, each centred on its object's origin: Box, a unit cube; Sphere, diameter 1;
// Quad, 1 x 1 in the xy plane, facing -z; Cylinder and Capsule, diameter 1 and 2 high along y;
// Star, five points 1 across in the xy plane, faceted and 0.44 deep; Torus, a ring 1 across in the
// xy plane (its hole facing -z), its tube 0.3 thick.
enum class MeshKind { None, Box, Sphere, Quad, Cylinder, Capsule, Star, Torus };
constexpr int kMeshKindCount = 8;

class MeshRenderer : public Component {
 public:
  MeshKind mesh = MeshKind::Box;

  const Material* sharedMaterial() const { return copy_ ? copy_.get() : shared_; }
  // Replaces the material (dropping any per-object copy).
  void SetSharedMaterial(const Material* m) {
    shared_ = m;
    copy_.reset();
  }
  void SetMaterial(const Material* m) { SetSharedMaterial(m); }
  // The per-object copy, made from the shared material on first use.
  Material* material();
  bool hasOwnMaterial() const { return copy_ != nullptr; }

  void Load(const Properties& props) override;

 private:
  const Material* shared_ = nullptr;
  std::unique_ptr<Material> copy_;
};

// The main camera: a perspective or orthographic view of the playfield.
class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60;  // vertical, degrees
  float orthographicSize = 7;
  float nearClip = 0.3f;
  float farClip = 100;
  Color background{0.05f, 0.05f, 0.1f, 1};
  bool isMain = true;
  void Load(const Properties& props) override;
  void OnEnable() override;
  void OnDisable() override;
  // The first active, enabled camera marked as main; null when there is none.
  static Camera* main(const World& world);  // the first enabled main camera on an active object
};

MeshKind MeshKindFromName(const std::string& name);

}  // namespace rebound
