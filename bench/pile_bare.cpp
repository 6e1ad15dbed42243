// The pile workload (bench/pile_workload.h) on Bullet alone: the floor pile_bench is measured
// against. The same bodies, built, switched and stepped in the same order as the engine builds
// them, with contact-began found the same way (manifold points at distance <= 0, diffed against
// the last step), so both print the same counts and the same hash.
//   pile_bare [--seconds N] [--seed N] [--stats]
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "bench/pile_workload.h"

namespace {

using pile::Vec3;

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Pool sizes are read when the collision configuration is constructed, so they must be passed in
// then and cannot be set later.
btDefaultCollisionConstructionInfo Pools(const rebound::PhysicsConfig& c) {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = c.manifoldPool;
  info.m_defaultMaxCollisionAlgorithmPoolSize = c.algorithmPool;
  return info;
}

// The sweep broadphase needs fixed world bounds, here 1000 units each way; any other kind gets the
// dynamic tree, which has none.
std::unique_ptr<btBroadphaseInterface> MakeBroadphase(rebound::PhysicsConfig::Broadphase kind) {
  if (kind == rebound::PhysicsConfig::Broadphase::Sweep)
    return std::make_unique<btAxisSweep3>(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000));
  return std::make_unique<btDbvtBroadphase>();
}

// What a collision object is in the workload; its user index says which one.
enum class Role { Wall, Character, Obstacle };

// Bullet objects carry a raw pointer to one of these, so it must keep its address for as long as
// the object or a recorded contact refers to it.
struct Thing {
  Role role = Role::Wall;
  int index = 0;  // wall number or obstacle number
  int id = 0;     // creation order: the order the engine reports contacts in
};

// Held by unique_ptr so that the body's pointers to the shape and the thing stay good when the
// list grows. A contact sets touched; the next frame's SwitchOrMove then sets dropped, which is
// never undone.
struct Obstacle {
  std::unique_ptr<btSphereShape> shape;
  std::unique_ptr<btRigidBody> body;
  Thing thing;
  float y = pile::kSpawnY;
  bool touched = false, dropped = false;
};

// Runs the workload one fixed step per Frame. Contacts are scanned after the step, so an obstacle
// that touches something in one frame becomes dynamic in the next. Ids are given to the walls
// first, then the character, then obstacles as they spawn, and they settle the order in which
// contacts are handled.
class BarePile {
 public:
  BarePile(uint32_t seed, const rebound::PhysicsConfig& c)
      : schedule_(seed),
        config_(Pools(c)),
        dispatcher_(&config_),
        broadphase_(MakeBroadphase(c.broadphase)),
        world_(&dispatcher_, broadphase_.get(), &solver_, &config_) {
    world_.setGravity(gravity_);
    btContactSolverInfo& solver = world_.getSolverInfo();
    solver.m_numIterations = c.solverIterations;
    solver.m_leastSquaresResidualThreshold = c.solverResidual;
    solver.m_splitImpulse = c.splitImpulse;
    if (c.sphereBoxPath) {
      // The dispatcher looks algorithms up by the ordered pair of shape types, so both orders are
      // registered, and the swapped flag tells the second that the box comes first.
      boxSphere_.m_swapped = true;
      dispatcher_.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox_);
      dispatcher_.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere_);
    }
    for (int w = 0; w < pile::kWallCount; ++w) {
      // Bullet's box takes half extents, hence the 0.5: a wall 8 wide is passed as 4.
      auto shape = std::make_unique<btBoxShape>(ToBt(pile::kWalls[w].size * 0.5f));
      auto wall = std::make_unique<btCollisionObject>();
      wall->setCollisionShape(shape.get());
      const btTransform pose(btMatrix3x3::getIdentity(), ToBt(pile::kWalls[w].centre));
      wall->setWorldTransform(pose);
      wall->setInterpolationWorldTransform(pose);
      wallThings_[w] = {Role::Wall, w, nextId_++};
      wall->setUserPointer(&wallThings_[w]);
      // The mask leaves out the static group, so walls are not paired with each other.
      world_.addCollisionObject(wall.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      wallShapes_.push_back(std::move(shape));
      walls_.push_back(std::move(wall));
    }
    characterShape_ = std::make_unique<btSphereShape>(pile::kCharacterRadius);
    btVector3 inertia(0, 0, 0);
    characterShape_->calculateLocalInertia(pile::kCharacterMass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(pile::kCharacterMass, nullptr, characterShape_.get(),
                                                  inertia);
    info.m_startWorldTransform = btTransform(btMatrix3x3::getIdentity(), ToBt(pile::kCharacterStart));
    character_ = std::make_unique<btRigidBody>(info);
    // Without contact response the character is pushed by nothing, yet its manifolds are still
    // made, and ScanContacts treats it as a trigger.
    character_->setCollisionFlags(character_->getCollisionFlags() |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    character_->setActivationState(DISABLE_DEACTIVATION);
    characterThing_ = {Role::Character, 0, nextId_++};
    character_->setUserPointer(&characterThing_);
    world_.addRigidBody(character_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    character_->setGravity(gravity_);
  }

  // The world holds raw pointers, and the bodies are declared after it, so they are destroyed
  // before it: they must be taken out here first.
  ~BarePile() {
    for (auto& o : obstacles_) world_.removeRigidBody(o->body.get());
    world_.removeRigidBody(character_.get());
    for (auto& w : walls_) world_.removeCollisionObject(w.get());
  }

  // The order matters to the results: obstacles move or switch before new ones spawn, so a new one
  // stays at its spawn height for its first frame, and the character's rules see this frame's
  // positions.
  void Frame(long frame) {
    const double t = double(frame) / pile::kFps;
    schedule_.StartWaveIfDue(t);
    for (auto& o : obstacles_)
      if (!o->dropped) SwitchOrMove(*o);
    schedule_.SpawnDue(t, [&](float x) { Spawn(x); });
    CharacterStep(frame);
    // Zero substeps makes Bullet take exactly one step of the given length, with no time carried
    // over between calls.
    world_.stepSimulation(pile::kStep, 0, pile::kStep);
    ScanContacts();
  }

  void TakeStats() {
    rebound::PhysicsStats s;
    const btCollisionObjectArray& objects = world_.getCollisionObjectArray();
    // Kinematic obstacles count too: they are not static and never go to sleep.
    for (int i = 0; i < objects.size(); ++i)
      if (!objects[i]->isStaticObject() && objects[i]->isActive()) ++s.activeBodies;
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      // Trigger contacts count here, but depth is taken from solid pairs only, as triggers overlap
      // freely. Overlap is a negative distance, so -0.02 gives a depth of 0.02.
      s.contacts += m->getNumContacts();
      if (m->getBody0()->hasContactResponse() && m->getBody1()->hasContactResponse())
        for (int p = 0; p < m->getNumContacts(); ++p)
          s.deepest = std::max(s.deepest, -m->getContactPoint(p).getDistance());
    }
    peaks_.Take(s);
  }

  pile::Result Finish(long frames) const {
    pile::Hash h;
    auto add = [&](const btRigidBody& b, bool moving) {  // a kinematic body's velocity reads zero
      h.AddBody(FromBt(b.getWorldTransform().getOrigin()), moving ? FromBt(b.getLinearVelocity()) : Vec3{},
                moving ? FromBt(b.getAngularVelocity()) : Vec3{});
    };
    // The hash depends on order: obstacles as spawned, then the character.
    for (const auto& o : obstacles_) add(*o->body, o->dropped);
    add(*character_, true);
    return {frames, int(obstacles_.size()), dropped_, peaks_, h.value()};
  }

 private:
  // Built as the engine builds a rigid body: no motion state, the pose in the construction info.
  std::unique_ptr<btRigidBody> MakeObstacleBody(Obstacle& o, bool dynamic, const btTransform& pose) {
    // Zero mass makes Bullet mark the body static, so the kinematic branch below has to clear that
    // flag as well as set its own.
    const float mass = dynamic ? pile::kObstacleMass : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) o.shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, o.shape.get(), inertia);
    info.m_startWorldTransform = pose;
    auto body = std::make_unique<btRigidBody>(info);
    int flags = body->getCollisionFlags();
    if (!dynamic)
      flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT |
              btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    // The dispatcher skips a pair in which neither side is active, so a sleeping obstacle could
    // miss its contact with a wall.
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setFriction(pile::kObstacleFriction);
    body->setRestitution(pile::kObstacleBounce);
    body->setUserPointer(&o.thing);
    if (dynamic) {
      world_.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
      // Set after the body is added, because adding a dynamic body gives it the world's gravity.
      body->setGravity(gravity_);
      // Keeps the pile flat: movement in x and y, turning about z only. The drop velocity is
      // multiplied by the same factor, so any z part of it is lost.
      body->setLinearFactor(btVector3(1, 1, 0));
      body->setAngularFactor(btVector3(0, 0, 1));
      body->setFlags(body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);  // as the engine
      body->setLinearVelocity(ToBt(pile::kDropVelocity) * body->getLinearFactor());
      body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
      world_.addRigidBody(body.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
      body->setGravity(btVector3(0, 0, 0));
    }
    return body;
  }

  void SwitchOrMove(Obstacle& o) {
    if (o.touched) {
      // Kinematic to dynamic: a new body in the old one's place, as the engine rebuilds it.
      const btTransform pose = o.body->getWorldTransform();
      // The old body must leave the world before the assignment below destroys it. The thing is
      // kept, so a contact that lasts through the rebuild is not taken for a new one.
      world_.removeRigidBody(o.body.get());
      o.body = MakeObstacleBody(o, true, pose);
      o.dropped = true;
      ++dropped_;
      return;
    }
    // The height is kept in y and written over the body's own, while x and z stay as they were.
    o.y -= pile::kObstacleFall;
    btTransform t = o.body->getWorldTransform();
    t.setOrigin(btVector3(t.getOrigin().x(), o.y, t.getOrigin().z()));
    o.body->setWorldTransform(t);
  }

  void Spawn(float x) {
    auto o = std::make_unique<Obstacle>();
    o->shape = std::make_unique<btSphereShape>(pile::kObstacleRadius);
    // The index is the list's size before the push, so it is the obstacle's place in the list;
    // nothing is ever removed, so it stays right.
    o->thing = {Role::Obstacle, int(obstacles_.size()), nextId_++};
    o->body =
        MakeObstacleBody(*o, false, btTransform(btMatrix3x3::getIdentity(), btVector3(x, pile::kSpawnY, 0)));
    obstacles_.push_back(std::move(o));
  }

  void CharacterStep(long frame) {
    btTransform t = character_->getWorldTransform();
    const Vec3 at = FromBt(t.getOrigin());
    Vec3 v = FromBt(character_->getLinearVelocity());
    // The rules get the position, the velocity and a way to visit obstacle centres in spawn order;
    // the velocity is written back only when they report a change.
    const bool set = characterRules_.Step(frame, at, v, [&](auto&& visit) {
      for (const auto& o : obstacles_) visit(FromBt(o->body->getWorldTransform().getOrigin()));
    });
    if (set) character_->setLinearVelocity(ToBt(v));
    // The clamp is applied to the pose alone, whatever the velocity, and to the interpolation pose
    // too, so that the two do not drift apart.
    t.setOrigin(ToBt(pile::Character::Clamp(at)));
    character_->setWorldTransform(t);
    character_->setInterpolationWorldTransform(t);
    character_->activate(true);
  }

  // Began contacts between a trigger and anything, by creation order of the pair.
  void ScanContacts() {
    current_.clear();
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      const btCollisionObject* a = m->getBody0();
      const btCollisionObject* b = m->getBody1();
      if (a->hasContactResponse() && b->hasContactResponse()) continue;
      for (int p = 0; p < m->getNumContacts(); ++p) {
        // Manifolds also keep points that are slightly apart; only touching or overlapping ones
        // count, and one is enough for the pair.
        if (m->getContactPoint(p).getDistance() > 0) continue;
        const Thing* ta = static_cast<const Thing*>(a->getUserPointer());
        const Thing* tb = static_cast<const Thing*>(b->getUserPointer());
        // Lower id first, whichever way round Bullet holds the pair: 7 and 3 become (3, 7), so the
        // same contact compares equal from step to step.
        current_.push_back(ta->id < tb->id ? std::pair{ta, tb} : std::pair{tb, ta});
        break;
      }
    }
    auto byId = [](const Pair& x, const Pair& y) {
      return std::pair{x.first->id, x.second->id} < std::pair{y.first->id, y.second->id};
    };
    // The difference below needs both lists sorted by the same rule; the previous one was sorted
    // here a step ago. With (3, 7) before and (3, 7), (3, 9) now, only (3, 9) began.
    std::sort(current_.begin(), current_.end(), byId);
    began_.clear();
    std::set_difference(current_.begin(), current_.end(), previous_.begin(), previous_.end(),
                        std::back_inserter(began_), byId);
    std::swap(previous_, current_);
    for (const auto& [x, y] : began_) {
      // Told to both sides, as Notice acts on the first argument alone.
      Notice(*x, *y);
      Notice(*y, *x);
    }
  }

  // An undropped obstacle is marked by another obstacle or by the bottom wall; side walls and the
  // character leave it falling. The character only collects the walls it touched, for its rules.
  void Notice(const Thing& self, const Thing& other) {
    if (self.role == Role::Character && other.role == Role::Wall)
      characterRules_.touched.push_back(pile::Wall(other.index));
    if (self.role == Role::Obstacle && !obstacles_[size_t(self.index)]->dropped &&
        (other.role == Role::Obstacle || (other.role == Role::Wall && other.index == pile::kBottom)))
      obstacles_[size_t(self.index)]->touched = true;
  }

  using Pair = std::pair<const Thing*, const Thing*>;

  pile::Schedule schedule_;
  pile::Character characterRules_;
  btVector3 gravity_{0, pile::kGravity, 0};
  // Declared ahead of the dispatcher, which keeps pointers to them. The members down to world_ are
  // in order of need, as they are constructed in this order and destroyed in reverse.
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBox_, boxSphere_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;

  std::vector<std::unique_ptr<btCollisionShape>> wallShapes_;
  std::vector<std::unique_ptr<btCollisionObject>> walls_;
  Thing wallThings_[pile::kWallCount];
  std::unique_ptr<btSphereShape> characterShape_;
  std::unique_ptr<btRigidBody> character_;
  Thing characterThing_;
  std::vector<std::unique_ptr<Obstacle>> obstacles_;
  int nextId_ = 0;
  int dropped_ = 0;
  std::vector<Pair> previous_, current_, began_;
  pile::Peaks peaks_;
};

}  // namespace

int main(int argc, char** argv) { return pile::Main<BarePile>(argc, argv); }
