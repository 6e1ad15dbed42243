// Bullet behind the physics components; the only file that includes Bullet. Sections:
//   1. Conversions and constants
//   2. Body: one Bullet collision object per scene object with colliders or a rigid body
//   3. Pair filter: which pairs Bullet looks at at all
//   4. BulletPhysics: the per-step cycle (sync, step, write-back, contact scan, dispatch)
//   5. Registration, factory and the components' change hook
//
// Every Bullet object is owned here. Components hold plain values and are told nothing when the
// system goes away. Changes the game makes (enable, disable, kinematic, trigger, mass, gravity,
// shape, scale) rebuild the object's Bullet body at the start of the next fixed step.
//
// A body keeps raw pointers to its object and components, used only inside a fixed step and
// only while the body is not marked dirty. That holds because every way an object or component
// leaves (destroy, disable, deactivation, a rigid body going from a parent) runs OnDisable,
// which marks the body, and marked bodies are rebuilt before anything else in the step. Contact
// handlers, which may destroy anything, run last in the step and go through handles.
//
// Hazards kept in mind (measured on Bullet 3.24):
//   - kinematic vs static pairs are dropped by Bullet's default group filter: the pair filter
//     below replaces group/mask filtering entirely;
//   - kinematic bodies and triggers fall asleep and then produce no contacts: they never sleep;
//   - addRigidBody overwrites per-body gravity: gravity is set after adding;
//   - switching kinematic in place leaves a weightless body: every switch rebuilds the body;
//   - manifolds keep points at positive distance: only points at distance <= 0 count as touching.
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Time.h"
#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"

namespace rebound {

// ---------------------------------------------------------------------------------------------
// 1. Conversions and constants
// ---------------------------------------------------------------------------------------------
namespace {

constexpr float kFixedStep = 1.0f / 60.0f;
// Enough steps for the longest frame the window clock hands out; only a longer one (a FixedClock
// below 10 fps, a time scale above 1 on a slow frame) loses time. Fewer would make bodies fall
// slower than transform-moved objects on a slow device, since those move by the whole frame.
constexpr int kMaxSubSteps = static_cast<int>(kMaxFrameTime / kFixedStep + 0.5f);
static_assert(kMaxSubSteps * kFixedStep + 1e-6f >= kMaxFrameTime, "physics must cover the longest frame");

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

btMatrix3x3 ToBt(const Mat3& r) {
  return {r.m[0][0], r.m[0][1], r.m[0][2], r.m[1][0], r.m[1][1], r.m[1][2], r.m[2][0], r.m[2][1], r.m[2][2]};
}

Mat3 FromBt(const btMatrix3x3& b) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = b[i][j];
  return r;
}

bool Same(const Mat3& a, const Mat3& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

uint64_t Key(Handle h) { return uint64_t{h.index} << 32 | h.generation; }

// The per-step damping 1 / (1 + d * dt) expressed as Bullet's per-second retention (1 - L)^dt.
float BulletDamping(float drag) {
  if (drag <= 0) return 0;
  const double perStep = 1.0 / (1.0 + double(drag) * kFixedStep);
  return static_cast<float>(std::clamp(1.0 - std::pow(perStep, 1.0 / kFixedStep), 0.0, 1.0));
}

// ---------------------------------------------------------------------------------------------
// 2. Body
// ---------------------------------------------------------------------------------------------

enum class Kind {
  Static,     // colliders with no rigid body anywhere above: follow their transform
  Kinematic,  // kinematic rigid body on the object: follows its transform, pushes dynamic bodies
  Dynamic,    // simulated; writes its pose back
  Follower,   // colliders whose rigid body is on a parent: follow their own transform
};

// What a collider looked like when its shape was built.
struct ShapeSig {
  int type = 0;  // 0 sphere, 1 box
  Vec3 dims;     // radius in x, or box size
  Vec3 center;
  PhysicMaterial material;
  bool operator==(const ShapeSig&) const = default;
};

struct Body {
  Ref<GameObject> go;
  GameObject* object = nullptr;  // see the top of the file for when these raw pointers hold
  Rigidbody* rb = nullptr;       // on this object (Kinematic, Dynamic)
  bool dirty = false;            // marked for a rebuild: the raw pointers may be stale
  Handle attachedRb;             // the rigid body the colliders belong to; null for Static
  Kind kind = Kind::Static;

  std::vector<Ref<Collider>> colliders;  // enabled, in attach order; index = compound child
  std::vector<uint32_t> epochs;
  std::vector<char> triggers;
  bool anyTrigger = false;
  bool anySolid = false;
  Vec3 scale;
  std::vector<ShapeSig> sigs;

  std::vector<std::unique_ptr<btCollisionShape>> shapes;  // children; the compound, if any, last
  btCollisionShape* shape = nullptr;
  bool compound = false;
  std::unique_ptr<btCollisionObject> bullet;
  btRigidBody* body = nullptr;  // `bullet` as a rigid body (Kinematic, Dynamic)

  // Transform version after our last push or write-back. A parentless object whose version has
  // not moved has not moved (Static, Kinematic, Follower); a dynamic body's changed version
  // means the game moved it.
  uint32_t seenVersion = 0;
  bool parentless = false;  // when seenVersion was taken
  Vec3 pushedPos;           // pose last given to Bullet (Static, Kinematic, Follower)
  Mat3 pushedRot;
  float pushedDrag = -1, pushedAngularDrag = -1;
  RigidbodyConstraints pushedLocks;  // the Rigidbody's freeze flags last pushed
  bool locksPushed = false;
  bool pushedEnableSleep = true;
};

Body* BodyOf(const btCollisionObject* o) { return static_cast<Body*>(o->getUserPointer()); }

ShapeSig SigOf(const Collider* c) {
  if (c->shape() == Collider::Shape::Sphere) {
    auto* s = static_cast<const SphereCollider*>(c);
    return {0, {s->radius(), 0, 0}, s->center(), s->material()};
  }
  auto* b = static_cast<const BoxCollider*>(c);
  return {1, b->size(), b->center(), b->material()};
}

// ---------------------------------------------------------------------------------------------
// 3. Pair filter
// ---------------------------------------------------------------------------------------------

// A pair is worth Bullet's narrow phase when it can give a notice (a trigger and a rigid body)
// or a physical response (two solids, one dynamic). Evaluated when a pair first overlaps; every
// change of these facts rebuilds the body, which re-evaluates its pairs.
bool Wanted(const Body& a, const Body& b) {
  if (a.colliders.empty() || b.colliders.empty()) return false;
  const bool aRb = a.attachedRb.generation != 0, bRb = b.attachedRb.generation != 0;
  if (!aRb && !bRb) return false;
  if (aRb && a.attachedRb == b.attachedRb) return false;  // parts of the same body
  if (a.anyTrigger || b.anyTrigger) return true;
  return a.kind == Kind::Dynamic || b.kind == Kind::Dynamic;
}

struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const Body* a = BodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Body* b = BodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return a && b && Wanted(*a, *b);
  }
};

// A began contact between two colliders, each named by handle and activation count. Ordered
// so that a < b; sorting these gives a deterministic dispatch order.
struct ContactKey {
  uint64_t a = 0;
  uint32_t epochA = 0;
  uint64_t b = 0;
  uint32_t epochB = 0;
  auto operator<=>(const ContactKey&) const = default;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// 4. BulletPhysics
// ---------------------------------------------------------------------------------------------

btDefaultCollisionConstructionInfo Pools(const PhysicsConfig& c) {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = std::max(1, c.manifoldPool);
  info.m_defaultMaxCollisionAlgorithmPoolSize = std::max(1, c.algorithmPool);
  return info;
}

std::unique_ptr<btBroadphaseInterface> MakeBroadphase(PhysicsConfig::Broadphase kind) {
  if (kind == PhysicsConfig::Broadphase::Sweep)
    // Bounds wide enough for any playfield; bodies beyond them still collide, just less finely.
    return std::make_unique<btAxisSweep3>(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000));
  return std::make_unique<btDbvtBroadphase>();
}

class BulletPhysics final : public PhysicsSystem {
 public:
  explicit BulletPhysics(const PhysicsConfig& c)
      : gravity_(ToBt(c.gravity)),
        config_(Pools(c)),
        dispatcher_(&config_),
        broadphase_(MakeBroadphase(c.broadphase)),
        world_(&dispatcher_, broadphase_.get(), &solver_, &config_) {
    world_.setGravity(gravity_);
    world_.getPairCache()->setOverlapFilterCallback(&filter_);
    btContactSolverInfo& solver = world_.getSolverInfo();
    solver.m_numIterations = std::max(1, c.solverIterations);
    solver.m_leastSquaresResidualThreshold = std::max(0.0f, c.solverResidual);
    solver.m_splitImpulse = c.splitImpulse;
    if (c.sphereBoxPath) {
      boxSphere_.m_swapped = true;
      dispatcher_.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox_);
      dispatcher_.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere_);
    }
  }

  ~BulletPhysics() override {
    // No notices and no component access: the components may already be gone.
    for (auto& b : bodies_) world_.removeCollisionObject(b->bullet.get());
  }

  PhysicsStats Stats() const {
    PhysicsStats st;
    const btCollisionObjectArray& objects = world_.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
      if (!objects[i]->isStaticObject() && objects[i]->isActive()) ++st.activeBodies;
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      st.contacts += m->getNumContacts();
      if (m->getBody0()->hasContactResponse() && m->getBody1()->hasContactResponse())
        for (int p = 0; p < m->getNumContacts(); ++p)
          st.deepest = std::max(st.deepest, -m->getContactPoint(p).getDistance());
    }
    return st;
  }

  void MarkDirty(Handle go) {
    worldId_ = go.world;  // every body comes from the one world this system steps
    const uint64_t key = Key(go);
    if (!dirtySet_.insert(key).second) return;
    dirty_.push_back(go);
    if (auto it = index_.find(key); it != index_.end()) bodies_[it->second]->dirty = true;
  }

  void Step(float dt) override {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    accumulator_ += dt;
    int steps = 0;
    // The tolerance absorbs float rounding of the clock, so 60 fps gives exactly one step a frame.
    while (accumulator_ + 1e-6 >= kFixedStep) {
      accumulator_ -= kFixedStep;
      if (steps++ == kMaxSubSteps) {
        accumulator_ = 0;
        break;
      }
      FixedStep();
    }
    if (accumulator_ < 0) accumulator_ = 0;
  }

 private:
  void FixedStep() {
    Sync();
    world_.stepSimulation(kFixedStep, 0, kFixedStep);
    WriteBack();
    ScanContacts();
    Dispatch();
  }

  // -- sync ------------------------------------------------------------------------------------

  // One pass over the bodies before the step: a body whose scale changed (which tells nobody;
  // the colliders' setters mark their body themselves) is marked for a rebuild, any other gets
  // the game's changes pushed. Then the marked bodies are rebuilt, in marking order, and get theirs. What is
  // pushed goes to each body alone, so pushing some before others are rebuilt changes nothing.
  void Sync() {
    for (const auto& bp : bodies_) {
      Body& b = *bp;
      if (b.dirty) continue;
      if (Rescaled(b))
        MarkDirty(b.go.GetHandle());
      else
        Push(b);
    }
    // Rebuilding may not mark anything, but keep the loop index-based regardless. A rebuilt
    // body is held by its own allocation, so it stays where it is while others are rebuilt.
    rebuilt_.clear();
    for (size_t i = 0; i < dirty_.size(); ++i)
      if (Body* b = Rebuild(dirty_[i])) rebuilt_.push_back(b);
    dirty_.clear();
    dirtySet_.clear();
    for (Body* b : rebuilt_) Push(*b);
  }

  bool Rescaled(const Body& b) const {
    assert(b.go.Get() == b.object && "a body's object left without marking it");
    // A scale change moves the version; so does our own write-back, which leaves it as seen.
    const bool moved = !b.parentless || b.object->transformVersion() != b.seenVersion;
    if (!moved) return false;
    const GameObject* go = b.object;
    return !((go->parent() ? go->lossyScale() : go->localScale()) == b.scale);
  }

  void Remove(uint64_t key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    const size_t at = it->second;
    world_.removeCollisionObject(bodies_[at]->bullet.get());
    index_.erase(it);
    if (at != bodies_.size() - 1) {
      bodies_[at] = std::move(bodies_.back());
      index_[Key(bodies_[at]->go.GetHandle())] = at;
    }
    bodies_.pop_back();
  }

  // The new body, or null when the object has none now.
  Body* Rebuild(Handle h) {
    const uint64_t key = Key(h);
    // A dynamic body being rebuilt for a property change keeps moving as it was.
    Remove(key);
    GameObject* go = Ref<GameObject>::FromHandle(h).Get();
    if (!go || !go->activeInHierarchy()) return nullptr;

    auto body = std::make_unique<Body>();
    Body& b = *body;
    b.go = go;
    b.object = go;
    Rigidbody* rb = go->GetComponent<Rigidbody>();
    if (rb && !rb->isActiveAndEnabled()) rb = nullptr;
    for (const Ref<Component>& ref : go->components())
      if (auto* c = dynamic_cast<Collider*>(ref.Get()); c && c->isActiveAndEnabled()) {
        b.colliders.push_back(c);
      }
    Rigidbody* attached = rb;
    if (!attached && !b.colliders.empty()) attached = b.colliders.front()->attachedRigidbody();
    if (attached && !attached->isActiveAndEnabled()) attached = nullptr;
    if (!rb && b.colliders.empty()) return nullptr;

    b.rb = rb;
    b.attachedRb = attached ? attached->GetHandle() : Handle{};
    b.kind = rb ? (rb->isKinematic() ? Kind::Kinematic : Kind::Dynamic)
                : (attached ? Kind::Follower : Kind::Static);
    if (!BuildShape(b, *go)) return nullptr;

    const btTransform pose(ToBt(go->rotation()), ToBt(go->position()));
    b.pushedPos = go->position();
    b.pushedRot = go->rotation();
    const bool neverSleeps = b.kind == Kind::Kinematic || b.kind == Kind::Follower || b.anyTrigger;

    if (rb) {
      const bool dynamic = b.kind == Kind::Dynamic;
      const float mass = dynamic ? rb->mass() : 0.0f;
      btVector3 inertia(0, 0, 0);
      if (dynamic && !b.colliders.empty()) b.shape->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape, inertia);
      info.m_startWorldTransform = pose;
      auto rigid = std::make_unique<btRigidBody>(info);
      b.body = rigid.get();
      b.bullet = std::move(rigid);
      if (!dynamic)
        b.body->setCollisionFlags((b.body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      b.bullet = std::make_unique<btCollisionObject>();
      b.bullet->setCollisionShape(b.shape);
      b.bullet->setWorldTransform(pose);
      b.bullet->setInterpolationWorldTransform(pose);
      if (b.kind == Kind::Follower)
        b.bullet->setCollisionFlags((b.bullet->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    if (!b.anySolid)
      b.bullet->setCollisionFlags(b.bullet->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (neverSleeps) b.bullet->setActivationState(DISABLE_DEACTIVATION);
    if (!b.sigs.empty()) {
      b.bullet->setFriction(b.sigs.front().material.friction);
      b.bullet->setRestitution(b.sigs.front().material.bounce);
    }
    b.bullet->setUserPointer(&b);

    if (b.body) {
      world_.addRigidBody(b.body);
      b.body->setGravity(b.kind == Kind::Dynamic && rb->useGravity() ? gravity_ : btVector3(0, 0, 0));
      if (b.kind == Kind::Dynamic) {
        PushParameters(b, *rb);
        PushVelocity(b, *rb);
      }
    } else {
      world_.addCollisionObject(b.bullet.get());
    }
    b.seenVersion = go->transformVersion();
    b.parentless = !go->parent();
    index_[key] = bodies_.size();
    bodies_.push_back(std::move(body));
    return &b;
  }

  // Builds the shape from the enabled colliders, scaled by the object's lossy scale. Invalid
  // dimensions (set through the setters) are reported and leave the object out.
  bool BuildShape(Body& b, const GameObject& go) {
    b.scale = go.lossyScale();
    const Vec3 s = Abs(b.scale);
    for (const Ref<Collider>& ref : b.colliders) {
      const Collider* c = ref.Get();
      const ShapeSig sig = SigOf(c);
      const bool valid = sig.type == 0 ? sig.dims.x > 0 && std::isfinite(sig.dims.x)
                                       : sig.dims.x > 0 && sig.dims.y > 0 && sig.dims.z > 0 &&
                                             std::isfinite(sig.dims.x + sig.dims.y + sig.dims.z);
      if (!valid) {
        go.world().context().log.Error("physics: " + go.name() +
                                       " has a collider with a non-positive size; left out");
        return false;
      }
      b.sigs.push_back(sig);
      b.epochs.push_back(c->epoch_);
      b.triggers.push_back(c->isTrigger());
      (c->isTrigger() ? b.anyTrigger : b.anySolid) = true;
      if (sig.type == 0)
        b.shapes.push_back(std::make_unique<btSphereShape>(sig.dims.x * std::max({s.x, s.y, s.z})));
      else
        b.shapes.push_back(std::make_unique<btBoxShape>(ToBt(Scale(sig.dims, s) * 0.5f)));
    }
    if (b.shapes.empty()) {
      b.shapes.push_back(std::make_unique<btEmptyShape>());
    } else if (b.shapes.size() > 1 || !(b.sigs[0].center == Vec3::Zero())) {
      auto compound = std::make_unique<btCompoundShape>(false, int(b.shapes.size()));
      for (size_t i = 0; i < b.sigs.size(); ++i) {
        btTransform local;
        local.setIdentity();
        local.setOrigin(ToBt(Scale(b.sigs[i].center, b.scale)));
        compound->addChildShape(local, b.shapes[i].get());
      }
      b.compound = true;
      b.shapes.push_back(std::move(compound));
    }
    b.shape = b.shapes.back().get();
    return true;
  }

  // This and Push run for every body every step: inlined into the pass (a call each was 7.6 M
  // instructions of the 120 s pile).
  [[gnu::always_inline]] inline void PushParameters(Body& b, const Rigidbody& rb) {
    if (rb.drag != b.pushedDrag || rb.angularDrag != b.pushedAngularDrag) {
      b.body->setDamping(BulletDamping(rb.drag), BulletDamping(rb.angularDrag));
      b.pushedDrag = rb.drag;
      b.pushedAngularDrag = rb.angularDrag;
    }
    const RigidbodyConstraints& locks = rb;
    static_assert(sizeof(RigidbodyConstraints) == 7, "flags only: compared as bytes");
    if (!b.locksPushed || std::memcmp(&locks, &b.pushedLocks, sizeof locks) != 0) {
      const Vec3 linear = rb.linearFactor(), angular = rb.angularFactor();
      b.body->setLinearFactor(ToBt(linear));
      b.body->setAngularFactor(ToBt(angular));
      // Bullet adds the gyroscopic impulse past the angular factor, so its rounding would turn
      // a locked axis a little: a body with a rotation lock goes without it.
      const int gyro = BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
      b.body->setFlags(angular == Vec3::One() ? b.body->getFlags() | gyro : b.body->getFlags() & ~gyro);
      b.pushedLocks = locks;
      b.locksPushed = true;
    }
    if (rb.enableSleep != b.pushedEnableSleep && !b.anyTrigger) {
      b.body->forceActivationState(rb.enableSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
      b.pushedEnableSleep = rb.enableSleep;
    }
  }

  // Constraints apply to velocities the game sets, not only to what the solver produces.
  void PushVelocity(Body& b, Rigidbody& rb) {
    b.body->setLinearVelocity(ToBt(rb.velocity_) * b.body->getLinearFactor());
    b.body->setAngularVelocity(ToBt(rb.angularVelocity_) * b.body->getAngularFactor());
    rb.velocityChanged_ = false;
    b.body->activate(true);
  }

  // The game's changes to one body: its pose (Static, Kinematic, Follower), or its parameters,
  // velocity and force (Dynamic).
  [[gnu::always_inline]] inline void Push(Body& b) {
    GameObject* go = b.object;
    if (b.kind != Kind::Dynamic) {
      if (b.parentless && go->transformVersion() == b.seenVersion) return;
      b.seenVersion = go->transformVersion();
      b.parentless = !go->parent();
      const Vec3 pos = go->position();
      const Mat3 rot = go->rotation();
      if (pos == b.pushedPos && Same(rot, b.pushedRot)) return;
      b.pushedPos = pos;
      b.pushedRot = rot;
      // Kinematic bodies get no interpolation transform: Bullet derives their velocity from
      // the move, which is what lets them push dynamic bodies.
      b.bullet->setWorldTransform(btTransform(ToBt(rot), ToBt(pos)));
      if (b.kind == Kind::Static) b.bullet->setInterpolationWorldTransform(b.bullet->getWorldTransform());
      return;
    }
    Rigidbody* rb = b.rb;
    if (go->transformVersion() != b.seenVersion) Teleport(b, *go);
    PushParameters(b, *rb);
    if (rb->velocityChanged_) PushVelocity(b, *rb);
    if (!(rb->force_ == Vec3::Zero())) {
      b.body->applyCentralForce(ToBt(rb->force_));
      rb->force_ = Vec3::Zero();
      b.body->activate(true);
    }
  }

  // The game moved a dynamic body's transform: the body jumps there and keeps its velocity. The
  // rotation is taken only when the game changed it (its angles differ from the body's), so the
  // round trip through Euler angles does not creep into the body.
  void Teleport(Body& b, GameObject& go) {
    btTransform t = b.body->getWorldTransform();
    t.setOrigin(ToBt(go.position()));
    if (!(go.localEulerAngles() == FromBt(t.getBasis()).ToEuler())) t.setBasis(ToBt(go.rotation()));
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.body->activate(true);
    b.seenVersion = go.transformVersion();
  }

  void WriteBack() {
    for (const auto& bp : bodies_) {
      Body& b = *bp;
      if (b.kind != Kind::Dynamic) continue;
      Rigidbody* rb = b.rb;
      rb->velocity_ = FromBt(b.body->getLinearVelocity());
      rb->angularVelocity_ = FromBt(b.body->getAngularVelocity());
      if (b.body->getActivationState() == ISLAND_SLEEPING) continue;  // not moved
      const btTransform& t = b.body->getWorldTransform();
      b.object->SetPose(FromBt(t.getOrigin()), FromBt(t.getBasis()));
      b.seenVersion = b.object->transformVersion();
    }
  }

  // -- contacts --------------------------------------------------------------------------------

  void ScanContacts() {
    current_.clear();
    const int n = dispatcher_.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      const Body* a = BodyOf(m->getBody0());
      const Body* b = BodyOf(m->getBody1());
      if (!a || !b || !(a->anyTrigger || b->anyTrigger)) continue;
      for (int p = 0; p < m->getNumContacts(); ++p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
        if (pt.getDistance() > 0) continue;
        const size_t ia = a->compound ? size_t(pt.m_index0) : 0;
        const size_t ib = b->compound ? size_t(pt.m_index1) : 0;
        if (ia >= a->colliders.size() || ib >= b->colliders.size()) continue;
        if (!a->triggers[ia] && !b->triggers[ib]) continue;
        ContactKey k{Key(a->colliders[ia].GetHandle()), a->epochs[ia], Key(b->colliders[ib].GetHandle()),
                     b->epochs[ib]};
        if (k.b < k.a) k = {k.b, k.epochB, k.a, k.epochA};
        current_.push_back(k);
        if (!a->compound && !b->compound) break;  // one point names the only pair
      }
    }
    std::sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
    began_.clear();
    std::set_difference(current_.begin(), current_.end(), previous_.begin(), previous_.end(),
                        std::back_inserter(began_));
    std::swap(previous_, current_);
  }

  Collider* Live(uint64_t key, uint32_t epoch) const {
    Collider* c = Ref<Collider>::FromHandle(Handle{uint32_t(key >> 32), uint32_t(key), worldId_}).Get();
    return c && !c->isDestroyed() && c->isActiveAndEnabled() && c->epoch_ == epoch ? c : nullptr;
  }

  // Handlers may destroy, deactivate or spawn anything: every pointer is re-resolved from its
  // handle before use, and a pair one of whose colliders has left the world is not reported.
  void Dispatch() {
    for (const ContactKey& k : began_) {
      Collider* a = Live(k.a, k.epochA);
      Collider* b = Live(k.b, k.epochB);
      if (!a || !b) continue;
      const Ref<Collider> refA = a, refB = b;
      Deliver(a->GameObjectRef(), refB);
      Deliver(b->GameObjectRef(), refA);
    }
    began_.clear();
  }

  static void Deliver(const Ref<GameObject>& target, const Ref<Collider>& other) {
    GameObject* go = target.Get();
    if (!go) return;
    const std::vector<Ref<Component>> comps = go->components();
    for (const Ref<Component>& ref : comps) {
      Collider* o = other.Get();
      if (!o || o->isDestroyed()) return;
      Component* c = ref.Get();
      if (!c || c->isDestroyed()) continue;
      GuardedCall(go->world().context().log, "OnTriggerEnter", [&] { c->OnTriggerEnter(o); });
    }
  }

  btVector3 gravity_;
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBox_, boxSphere_;  // outlive the dispatcher
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  PairFilter filter_;

  std::vector<std::unique_ptr<Body>> bodies_;
  std::unordered_map<uint64_t, size_t> index_;  // object handle -> bodies_ slot
  std::vector<Handle> dirty_;                   // in marking order, for determinism
  std::vector<Body*> rebuilt_;                  // this step's, in rebuild order
  std::unordered_set<uint64_t> dirtySet_;
  std::vector<ContactKey> previous_, current_, began_;
  double accumulator_ = 0;
  uint32_t worldId_ = 0;  // keys leave the world id out
};

// ---------------------------------------------------------------------------------------------
// 5. Factory, change hook
// ---------------------------------------------------------------------------------------------

std::unique_ptr<PhysicsSystem> CreatePhysicsSystem(const PhysicsConfig& config) {
  return std::make_unique<BulletPhysics>(config);
}

std::unique_ptr<PhysicsSystem> CreatePhysicsSystem(const Settings& settings, Vec3 gravity) {
  PhysicsConfig c = PhysicsConfigFrom(settings);
  c.gravity = gravity;
  return CreatePhysicsSystem(c);
}

PhysicsStats GetPhysicsStats(const PhysicsSystem& physics) {
  auto* p = dynamic_cast<const BulletPhysics*>(&physics);
  return p ? p->Stats() : PhysicsStats{};
}

namespace detail {
void PhysicsChanged(GameObject* go) {
  if (!go) return;
  if (auto* p = dynamic_cast<BulletPhysics*>(go->world().context().physics.get()))
    p->MarkDirty(go->GetHandle());
}
}  // namespace detail

}  // namespace rebound
