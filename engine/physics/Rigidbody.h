// A rigid body on a scene object: mass, gravity, a kinematic switch, velocity and impulses.
// The component holds only plain state; the physics system copies it into Bullet before each
// fixed step and back afterwards, so a velocity set or an impulse added between steps reads
// back at once. Without a physics system in the context the state just sits there.
#pragma once
#include "engine/base/Math.h"
#include "engine/core/Component.h"

namespace rebound {

class BulletPhysics;

enum class ForceMode {
  Force,          // newtons, acts over the next fixed step
  Impulse,        // newton-seconds, applied at once: dv = f / mass
  VelocityChange  // applied at once: dv = f
};

// Constraints, along and about the world axes: a frozen axis keeps its coordinate (or its
// angle) whatever pushes it, velocities set by the game included. freezeRotation freezes all
// three rotation axes at once. Kept together (plain flags, no padding) so that the physics step
// sees whether any changed by comparing the block with the copy it last pushed.
struct RigidbodyConstraints {
  bool freezePositionX = false;
  bool freezePositionY = false;
  bool freezePositionZ = false;
  bool freezeRotationX = false;
  bool freezeRotationY = false;
  bool freezeRotationZ = false;
  bool freezeRotation = false;
};

class Rigidbody : public Component, public RigidbodyConstraints {
 public:
  // kilograms; must be positive and finite (std::invalid_argument otherwise)
  float mass() const { return mass_; }
  void SetMass(float m);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  // A kinematic body is moved by its transform only: its velocity reads zero, velocity changes
  // and forces are ignored, and it starts at rest when it becomes dynamic again.
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool on);

  Vec3 velocity() const { return velocity_; }  // world units per second
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const { return angularVelocity_; }  // radians per second
  void SetAngularVelocity(Vec3 v);
  void AddForce(Vec3 f, ForceMode mode = ForceMode::Force);

  // Damping, per step: v *= 1 / (1 + drag * dt). Non-negative.
  float drag = 0;
  float angularDrag = 0.05f;
  // The freeze flags (freezePositionX, ..., freezeRotation) come from RigidbodyConstraints.
  // Bullet puts a body that has been slow for 2 s to sleep, until something wakes it; false
  // keeps this one awake (kinematic bodies and triggers never sleep).
  bool enableSleep = true;
  // 0 on a frozen axis, 1 on a free one.
  Vec3 linearFactor() const {
    return {freezePositionX ? 0.0f : 1.0f, freezePositionY ? 0.0f : 1.0f, freezePositionZ ? 0.0f : 1.0f};
  }
  Vec3 angularFactor() const {
    return {freezeRotation || freezeRotationX ? 0.0f : 1.0f, freezeRotation || freezeRotationY ? 0.0f : 1.0f,
            freezeRotation || freezeRotationZ ? 0.0f : 1.0f};
  }

  void Load(const Properties& props) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class BulletPhysics;
  void Changed();

  float mass_ = 1;
  bool useGravity_ = true;
  bool kinematic_ = false;
  Vec3 velocity_;
  Vec3 angularVelocity_;
  Vec3 force_;                    // Force mode, consumed by the next fixed step
  bool velocityChanged_ = false;  // set by the game since the last step: push into Bullet
};

}  // namespace rebound
