// Colliders: a sphere or a box on a scene object, solid or a trigger. A collider belongs to the
// rigid body on its own object or on the nearest parent; one with neither is static. Shapes
// follow the object's lossy scale (a sphere takes the largest axis). A change (a setter, or the
// object's scale) takes effect at the next fixed step.
#pragma once
#include <cstdint>

#include "engine/base/Math.h"
#include "engine/core/Component.h"

namespace rebound {

class BulletPhysics;
class Rigidbody;

// How a collider's surface meets another. Bullet keeps one material per body: an object with
// several colliders takes its first collider's. Two surfaces in contact combine by product
// (friction 0.5 on 0.5 acts as 0.25, bounce 1 on a bounce-0 floor does not bounce).
struct PhysicMaterial {
  float friction = 0.5f;  // non-negative, Coulomb coefficient
  float bounce = 0;       // restitution in [0, 1]: 0 stops dead, 1 keeps the speed
  bool operator==(const PhysicMaterial&) const = default;
};

class Collider : public Component {
 public:
  enum class Shape : uint8_t { Sphere, Box };
  Shape shape() const { return shape_; }

  bool isTrigger() const { return trigger_; }
  void SetTrigger(bool on);
  Rigidbody* attachedRigidbody() const;

  Vec3 center() const { return center_; }  // local offset, in the object's unscaled local axes
  void SetCenter(Vec3 c);
  const PhysicMaterial& material() const { return material_; }
  void SetMaterial(PhysicMaterial m);

  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(Shape s) : shape_(s) {}
  void LoadCommon(const Properties& props);
  // Sets a shape field; a change rebuilds an enabled collider's body at the next fixed step.
  template <class T>
  void SetShapeField(T& field, const T& value) {
    if (field == value) return;
    field = value;
    ShapeChanged();
  }
  void ShapeChanged();

 private:
  friend class BulletPhysics;
  Shape shape_;
  bool trigger_ = false;
  Vec3 center_;
  PhysicMaterial material_;
  // Counts activations: a contact recorded under an older count is a different contact, so a
  // collider that leaves and rejoins the world reports its touches again.
  uint32_t epoch_ = 0;
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  float radius() const { return radius_; }  // positive
  void SetRadius(float r);
  void Load(const Properties& props) override;

 private:
  float radius_ = 0.5f;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  Vec3 size() const { return size_; }  // full extents, each positive
  void SetSize(Vec3 s);
  void Load(const Properties& props) override;

 private:
  Vec3 size_{1, 1, 1};
};

}  // namespace rebound
