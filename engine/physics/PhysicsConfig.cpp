// The physics.* settings read into a PhysicsConfig. Apart from the Bullet world, so that a
// program on Bullet alone (bench/pile_bare) can take the same settings.
#include "engine/physics/Physics.h"
#include "engine/platform/Settings.h"

namespace rebound {

PhysicsConfig PhysicsConfigFrom(const Settings& s) {
  PhysicsConfig c;
  c.gravity.y = s.GetFloat("physics.gravity");
  c.solverIterations = s.GetInt("physics.solverIterations");
  c.solverResidual = s.GetFloat("physics.solverResidual");
  c.splitImpulse = s.GetBool("physics.splitImpulse");
  c.broadphase = s.Get("physics.broadphase") == "sweep" ? PhysicsConfig::Broadphase::Sweep
                                                        : PhysicsConfig::Broadphase::Dbvt;
  c.sphereBoxPath = s.GetBool("physics.sphereBoxPath");
  c.manifoldPool = s.GetInt("physics.manifoldPool");
  c.algorithmPool = s.GetInt("physics.algorithmPool");
  return c;
}

}  // namespace rebound
