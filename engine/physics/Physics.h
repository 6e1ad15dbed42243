// Physics on Bullet behind Rigidbody, SphereCollider and BoxCollider. What the system keeps:
//   - one fixed step of 1/60 s per 1/60 s of scaled game time, for frames up to the clocks'
//     longest (kMaxFrameTime); time beyond that in one frame is dropped;
//   - kinematic bodies and static colliders follow their transforms; dynamic bodies write their
//     world position and rotation back after each step, and a transform moved by the game
//     teleports the body, keeping its velocity;
//   - OnTriggerEnter(other) to every component of both objects when two colliders start to
//     touch, at least one is a trigger and at least one belongs to a rigid body (kinematic
//     counts); once per contact; dispatched after the step, never from inside Bullet;
//   - inactive objects leave the Bullet world and rejoin at their transform when enabled.
// Not kept: colliders on children of a rigid body do not join its mass or shape (they follow
// their own transform as kinematic shapes); continuous collision; joints; queries.
#pragma once
#include <memory>

#include "engine/base/Math.h"
#include "engine/core/Systems.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace rebound {

class GameObject;
class Settings;

// How Bullet runs: the settings physics.*, whose values assets/settings.json holds (PhysicsConfigFrom
// reads them; docs/performance.md says what each choice costs). Zero-initialised, the fields name
// no choice of their own.
struct PhysicsConfig {
  Vec3 gravity{};            // units per second squared
  int solverIterations = 0;  // sequential-impulse passes over the contacts per step (Bullet: 10)
  // A step's solver stops early once a pass changes the impulses by no more than this (squared
  // residual); 0 always runs every pass.
  float solverResidual = 0;
  // Penetration is pushed out in a separate position pass, so resolving overlap adds no
  // velocity; off, the velocity pass does it (cheaper, springier stacks).
  bool splitImpulse = false;
  enum class Broadphase { Dbvt, Sweep } broadphase = Broadphase::Dbvt;
  // Sphere-box pairs through Bullet's closed-form test instead of its general convex one.
  bool sphereBoxPath = false;
  // Bullet's pools; a pool that runs out falls back to the heap, so these bound only the memory
  // touched up front.
  int manifoldPool = 0;   // Bullet: 4096
  int algorithmPool = 0;  // Bullet: 4096
};

// The context's physics.
std::unique_ptr<PhysicsSystem> CreatePhysicsSystem(const PhysicsConfig& config);
// The physics.* settings (the settings' rules have checked them).
PhysicsConfig PhysicsConfigFrom(const Settings& settings);
// The settings' physics under another gravity, for tests and benchmarks.
std::unique_ptr<PhysicsSystem> CreatePhysicsSystem(const Settings& settings, Vec3 gravity);

// What the Bullet world holds after the last fixed step, for benchmarks and diagnostics: bodies
// that move (dynamic or kinematic) and are awake, and contact points kept in its manifolds.
struct PhysicsStats {
  long activeBodies = 0;
  long contacts = 0;
  float deepest = 0;  // the largest overlap among those points, in units
};
PhysicsStats GetPhysicsStats(const PhysicsSystem& physics);  // zeros for another system

namespace detail {
// Components tell the current context's physics that `go` needs rebuilding; no-op without one.
void PhysicsChanged(GameObject* go);
}  // namespace detail

}  // namespace rebound
