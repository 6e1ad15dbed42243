/*
 * Setters and the enable and disable hooks store a collider's state and report its object through
 * detail::PhysicsChanged; none of them touches Bullet. Load fills the same fields without
 * reporting and throws std::invalid_argument on a bad friction, bounce or extent. The setters do
 * not make those checks.
 */
#include "engine/physics/Collider.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/physics/Physics.h"

namespace rebound {
namespace {

float CheckedExtent(const char* what, float v) {
  // Written as a negated comparison because NaN fails every ordering test: v <= 0 would let it
  // through.
  if (!(v > 0) || !std::isfinite(v))
    throw std::invalid_argument(std::string(what) + " must be positive and finite, got " + std::to_string(v));
  return v;
}

}  // namespace

void Collider::SetTrigger(bool on) {
  // A real change is reported even while disabled, unlike shape fields, which go through
  // ShapeChanged.
  if (trigger_ == on) return;
  trigger_ = on;
  detail::PhysicsChanged(gameObject());
}

// Sizes set here are checked when the shape is built (a bad one leaves the object out, with an
// error), as a template's are when it is loaded.
void Collider::ShapeChanged() {
  // A disabled collider can stay silent, as OnEnable reports the object when it comes back.
  if (isActiveAndEnabled()) detail::PhysicsChanged(gameObject());
}

void Collider::SetCenter(Vec3 c) { SetShapeField(center_, c); }
void Collider::SetMaterial(PhysicMaterial m) { SetShapeField(material_, m); }
void SphereCollider::SetRadius(float r) { SetShapeField(radius_, r); }
void BoxCollider::SetSize(Vec3 s) { SetShapeField(size_, s); }

Rigidbody* Collider::attachedRigidbody() const {
  // Starting at the own object lets its body win over a parent's; a destroyed body is passed over
  // and the climb continues.
  for (GameObject* go = gameObject(); go; go = go->parent())
    if (Rigidbody* rb = go->GetComponent<Rigidbody>(); rb && !rb->isDestroyed()) return rb;
  return nullptr;
}

void Collider::OnEnable() {
  ++epoch_;
  detail::PhysicsChanged(gameObject());
}

void Collider::OnDisable() { detail::PhysicsChanged(gameObject()); }

void Collider::LoadCommon(const Properties& props) {
  center_ = props.Vector3("center", center_);
  trigger_ = props.Bool("isTrigger", trigger_);
  const float friction = props.Float("friction", material_.friction);
  if (!(friction >= 0) || !std::isfinite(friction))
    throw std::invalid_argument("Collider: friction must be non-negative and finite, got " +
                                std::to_string(friction));
  const float bounce = props.Float("bounce", material_.bounce);
  if (!(bounce >= 0 && bounce <= 1))
    throw std::invalid_argument("Collider: bounce must be within [0, 1], got " + std::to_string(bounce));
  // Assigned after both checks, so a bad bounce keeps the old friction too.
  material_ = {friction, bounce};
}

void SphereCollider::Load(const Properties& props) {
  LoadCommon(props);
  radius_ = CheckedExtent("SphereCollider: radius", props.Float("radius", radius_));
}

void BoxCollider::Load(const Properties& props) {
  LoadCommon(props);
  const Vec3 s = props.Vector3("size", size_);
  CheckedExtent("BoxCollider: size.x", s.x);
  CheckedExtent("BoxCollider: size.y", s.y);
  CheckedExtent("BoxCollider: size.z", s.z);
  // Size {1, 0, 2} throws at size.y and leaves size_ as it was.
  size_ = s;
}

}  // namespace rebound
