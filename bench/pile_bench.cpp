// The pile workload (bench/pile_workload.h) on the engine: scene objects in the world, Rigidbody,
// sphere and box colliders, trigger notices through OnTriggerEnter, and the engine's physics
// step. pile_bare runs the same bodies on Bullet alone; the two print the same counts and hash.
//   pile_bench [--seconds N] [--seed N] [--stats]
#include <memory>
#include <vector>

#include "bench/pile_workload.h"
#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"

namespace {

using namespace rebound;

constexpr const char* kObstacleTag = "EnemyObject";

// Notes what an obstacle's trigger began touching (in its flag); the next frame acts on it.
class ObstacleSensor : public Component {
 public:
  std::vector<char>* touched = nullptr;
  size_t index = 0;
  void OnTriggerEnter(Collider* other) override {
    const GameObject* go = other->gameObject();
    if (go->CompareTag(pile::kWalls[pile::kBottom].tag) || go->CompareTag(kObstacleTag))
      (*touched)[index] = 1;
  }
};

// Queues the walls the character began touching, in notice order.
class CharacterSensor : public Component {
 public:
  pile::Character* character = nullptr;
  void OnTriggerEnter(Collider* other) override {
    const GameObject* go = other->gameObject();
    for (int w = 0; w < pile::kWallCount; ++w)
      if (go->CompareTag(pile::kWalls[w].tag)) character->touched.push_back(pile::Wall(w));
  }
};

struct Obstacle {
  Ref<GameObject> go;
  Ref<Rigidbody> rb;
  Ref<SphereCollider> sphere;
  bool dropped = false;
};

class PileScene {
 public:
  PileScene(uint32_t seed, const PhysicsConfig& physics) : schedule_(seed) {
    ctx_.log.SetEnabled(false);
    ctx_.log.SetEcho(false);
    ctx_.physics = CreatePhysicsSystem(physics);
    for (const pile::WallDef& w : pile::kWalls) {
      GameObject* go = ctx_.world.CreateObject(w.tag);
      go->SetTag(w.tag);
      go->SetPosition(w.centre);
      go->AddComponent<BoxCollider>()->SetSize(w.size);
    }
    GameObject* go = ctx_.world.CreateObject("Character");
    go->SetTag("Player");
    go->SetPosition(pile::kCharacterStart);
    Rigidbody* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(pile::kCharacterMass);
    rb->angularDrag = 0;
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->SetRadius(pile::kCharacterRadius);
    sphere->SetTrigger(true);
    go->AddComponent<CharacterSensor>()->character = &character_;
    player_ = go;
    playerBody_ = rb;
  }

  void Frame(long frame) {
    const double t = double(frame) / pile::kFps;
    schedule_.StartWaveIfDue(t);
    // Each object looked up once a frame: a raw pointer lasts the frame.
    objects_.clear();
    for (size_t i = 0; i < obstacles_.size(); ++i) {
      objects_.push_back(obstacles_[i].go.Get());
      if (!obstacles_[i].dropped) SwitchOrMove(i);
    }
    schedule_.SpawnDue(t, [&](float x) { Spawn(x); });
    CharacterStep(frame);
    ctx_.physics->Step(pile::kStep);
  }

  void TakeStats() { peaks_.Take(GetPhysicsStats(*ctx_.physics)); }

  pile::Result Finish(long frames) const {
    pile::Hash h;
    auto add = [&](const GameObject* go, const Rigidbody* rb) {
      h.AddBody(go->position(), rb->velocity(), rb->angularVelocity());
    };
    for (const Obstacle& o : obstacles_) add(o.go.Get(), o.rb.Get());
    add(player_.Get(), playerBody_.Get());
    return {frames, int(obstacles_.size()), dropped_, peaks_, h.value()};
  }

 private:
  void SwitchOrMove(size_t i) {
    Obstacle& o = obstacles_[i];
    GameObject* go = objects_[i];
    if (touched_[i]) {
      Rigidbody* rb = o.rb.Get();
      rb->SetKinematic(false);
      o.sphere.Get()->SetTrigger(false);
      rb->SetVelocity(pile::kDropVelocity);
      o.dropped = true;
      ++dropped_;
      return;
    }
    Vec3 p = go->position();
    p.y -= pile::kObstacleFall;
    go->SetPosition(p);
  }

  void Spawn(float x) {
    GameObject* go = ctx_.world.CreateObject("Obstacle");
    go->SetTag(kObstacleTag);
    go->SetPosition({x, pile::kSpawnY, 0});
    Rigidbody* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(pile::kObstacleMass);
    rb->SetKinematic(true);
    rb->angularDrag = 0;
    rb->enableSleep = false;
    rb->freezePositionZ = rb->freezeRotationX = rb->freezeRotationY = true;
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->SetRadius(pile::kObstacleRadius);
    sphere->SetMaterial({pile::kObstacleFriction, pile::kObstacleBounce});
    sphere->SetTrigger(true);
    auto* sensor = go->AddComponent<ObstacleSensor>();
    sensor->touched = &touched_;
    sensor->index = obstacles_.size();
    obstacles_.push_back({go, rb, sphere});
    objects_.push_back(go);
    touched_.push_back(0);
  }

  void CharacterStep(long frame) {
    GameObject* go = player_.Get();
    Rigidbody* rb = playerBody_.Get();
    const Vec3 at = go->position();
    Vec3 v = rb->velocity();
    const bool set = character_.Step(frame, at, v, [&](auto&& visit) {
      for (const GameObject* o : objects_) visit(o->position());
    });
    if (set) rb->SetVelocity(v);
    go->SetPosition(pile::Character::Clamp(at));
  }

  Context ctx_;
  pile::Schedule schedule_;
  pile::Character character_;
  Ref<GameObject> player_;
  Ref<Rigidbody> playerBody_;
  std::vector<Obstacle> obstacles_;
  std::vector<GameObject*> objects_;  // this frame's, for obstacles_ by index
  std::vector<char> touched_;         // by the obstacles' sensors, for obstacles_ by index
  int dropped_ = 0;
  pile::Peaks peaks_;
};

}  // namespace

int main(int argc, char** argv) { return pile::Main<PileScene>(argc, argv); }
