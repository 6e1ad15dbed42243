/*
 * Changes reach the physics system by two routes. Mass, gravity and kinematic changes report the
 * object through detail::PhysicsChanged, while velocities and forces stay in fields for the next
 * fixed step, velocityChanged_ marking a velocity to push. Load only fills fields and reports
 * nothing.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/physics/Physics.h"

namespace rebound {
namespace {

float CheckedMass(float m) {
  if (!(m > 0) || !std::isfinite(m))
    throw std::invalid_argument("Rigidbody: mass must be positive and finite, got " + std::to_string(m));
  return m;
}

float CheckedDrag(const char* what, float d) {
  // Zero passes here, unlike for mass; the negation makes NaN fail as well.
  if (!(d >= 0) || !std::isfinite(d))
    throw std::invalid_argument(std::string("Rigidbody: ") + what + " must be non-negative, got " +
                                std::to_string(d));
  return d;
}

// A rigid body appearing or leaving changes which body the colliders below it belong to.
void ChangedWithChildren(GameObject* go) {
  // The walk covers the whole subtree, without stopping at a nested body.
  if (!go) return;
  detail::PhysicsChanged(go);
  for (size_t i = 0; i < go->childCount(); ++i) ChangedWithChildren(go->GetChild(i));
}

}  // namespace

void Rigidbody::Changed() { detail::PhysicsChanged(gameObject()); }

void Rigidbody::SetMass(float m) {
  // A rejected mass throws before the assignment, keeping the old value and reporting nothing. An
  // equal mass is still reported.
  mass_ = CheckedMass(m);
  Changed();
}

void Rigidbody::SetUseGravity(bool on) {
  if (useGravity_ == on) return;
  useGravity_ = on;
  Changed();
}

void Rigidbody::SetKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  // Clearing serves both directions: a body turned kinematic reads zero velocity, and one turned
  // dynamic starts at rest. The early return above keeps a repeated call from stopping a moving
  // body.
  velocity_ = angularVelocity_ = force_ = Vec3::Zero();
  velocityChanged_ = false;
  Changed();
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (kinematic_) return;
  velocity_ = v;
  velocityChanged_ = true;
}

void Rigidbody::SetAngularVelocity(Vec3 v) {
  if (kinematic_) return;
  angularVelocity_ = v;
  velocityChanged_ = true;
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
  if (kinematic_) return;
  switch (mode) {
    case ForceMode::Force:
      // Forces added between steps sum up. Returning here skips velocityChanged_, since velocity_
      // has not moved.
      force_ += f;
      return;
    case ForceMode::Impulse:
      // An impulse of 6 on mass 2 adds 3; VelocityChange with 6 adds 6 whatever the mass. SetMass
      // and Load reject zero, so the division is defined.
      velocity_ += f / mass_;
      break;
    case ForceMode::VelocityChange:
      velocity_ += f;
      break;
  }
  velocityChanged_ = true;
}

void Rigidbody::Load(const Properties& props) {
  mass_ = CheckedMass(props.Float("mass", mass_));
  useGravity_ = props.Bool("useGravity", useGravity_);
  kinematic_ = props.Bool("isKinematic", kinematic_);
  // Fields are stored one by one: a throw here leaves the mass, gravity and kinematic values
  // already replaced.
  drag = CheckedDrag("drag", props.Float("drag", drag));
  angularDrag = CheckedDrag("angularDrag", props.Float("angularDrag", angularDrag));
  freezePositionX = props.Bool("freezePositionX", freezePositionX);
  freezePositionY = props.Bool("freezePositionY", freezePositionY);
  freezePositionZ = props.Bool("freezePositionZ", freezePositionZ);
  freezeRotationX = props.Bool("freezeRotationX", freezeRotationX);
  freezeRotationY = props.Bool("freezeRotationY", freezeRotationY);
  freezeRotationZ = props.Bool("freezeRotationZ", freezeRotationZ);
  freezeRotation = props.Bool("freezeRotation", freezeRotation);
  enableSleep = props.Bool("enableSleep", enableSleep);
}

void Rigidbody::OnEnable() { ChangedWithChildren(gameObject()); }
void Rigidbody::OnDisable() { ChangedWithChildren(gameObject()); }

}  // namespace rebound
