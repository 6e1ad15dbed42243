// The pile workload's rules, shared by pile_bench (the engine) and pile_bare (Bullet alone).
// Other engines run the same workload, so these rules are exact and must not drift:
//   - 60 Hz, one physics step per frame, gravity 9.81 down, no damping, nothing put to sleep;
//   - four static walls, 1 unit thick, z from -1 to 1 (inner faces x = +-4, y = -0.7 and 13.7);
//   - waves of 3 obstacles, the first due at 0.5 s, the next wave a uniform [2, 4] s after one
//     starts, each obstacle due 1 s after the one before, spawned in the first frame whose start
//     time reaches its due time at (uniform [-2.8, 2.8], 14, 0);
//   - an obstacle: sphere r 0.45, mass 1, friction 1, bounce 0, kinematic, moved y -= 4/60 a
//     frame, position z and rotation about x and y locked; when its trigger touches the bottom
//     wall or any obstacle, the next frame makes it dynamic at velocity (0, -4, 0) and solid;
//   - the character: dynamic, mass 1, at rest at (0, 7, 0), travelling left, one trigger sphere
//     r 0.55; walls it starts touching are answered in the next frame, then the bot's tap, then
//     the clamp of its position;
//   - each frame: start the wave if due, switch or move the kinematic obstacles, spawn those due,
//     the character's step, then the physics step.
// Draws come from the engine's random source in a fixed order: a wave's gap when it starts, an
// obstacle's x when it spawns.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Settings.h"

namespace pile {

using rebound::Vec3;

constexpr int kFps = 60;
constexpr float kStep = 1.0f / kFps;
constexpr float kGravity = -9.81f;
// Found by search over the schedule: 120 s spawn exactly 129 obstacles, 600 s spawn 617, as the
// other engines' runs do.
constexpr uint32_t kDefaultSeed = 10992;

enum Wall { kLeft, kRight, kBottom, kTop, kWallCount };
struct WallDef {
  const char* tag;
  Vec3 centre, size;
};
inline constexpr WallDef kWalls[kWallCount] = {
    {"LeftWall", {-4.5f, 6.5f, 0}, {1, 16.4f, 2}},
    {"RightWall", {4.5f, 6.5f, 0}, {1, 16.4f, 2}},
    {"BottomWall", {0, -1.2f, 0}, {10, 1, 2}},
    {"TopWall", {0, 14.2f, 0}, {10, 1, 2}},
};

constexpr float kObstacleRadius = 0.45f;
constexpr float kObstacleMass = 1;
constexpr float kObstacleFriction = 1;
constexpr float kObstacleBounce = 0;
constexpr float kObstacleFall = 4.0f / kFps;  // units a frame while kinematic
constexpr Vec3 kDropVelocity{0, -4, 0};
constexpr float kSpawnY = 14;

constexpr float kCharacterRadius = 0.55f;
constexpr float kCharacterMass = 1;
constexpr Vec3 kCharacterStart{0, 7, 0};

// The spawn clock: which waves start and which obstacles spawn in a frame starting at `t`.
class Schedule {
 public:
  explicit Schedule(uint32_t seed) : random_(seed) {}

  void StartWaveIfDue(double t) {
    if (t < nextWave_) return;
    const double start = nextWave_;
    nextWave_ = start + random_.Range(2.0f, 4.0f);
    for (int i = 0; i < 3; ++i) due_.push_back(start + i);
  }

  // Calls spawn(x) for each obstacle due, in due order.
  template <class Spawn>
  void SpawnDue(double t, Spawn&& spawn) {
    size_t kept = 0;
    for (double d : due_) {
      if (t >= d)
        spawn(random_.Range(-2.8f, 2.8f));
      else
        due_[kept++] = d;
    }
    due_.resize(kept);
  }

 private:
  rebound::Random random_;
  double nextWave_ = 0.5;
  std::vector<double> due_;
};

// The character's responses and the bot. The caller feeds the walls it began touching in the
// last step (in the physics' notice order) and the obstacles' positions.
class Character {
 public:
  std::vector<Wall> touched;  // answered and cleared by Step

  // Applies the wall responses, then the bot's tap, to v; true when v was set.
  template <class ForEachObstacle>
  bool Step(long frame, Vec3 at, Vec3& v, ForEachObstacle&& forEachObstacle) {
    bool set = !touched.empty();
    for (Wall w : touched) {
      switch (w) {
        case kBottom:
          v = {v.x == 0 ? -2.5f : v.x, 12, 0};
          break;
        case kTop:
          v = {v.x, -10, 0};
          break;
        default:
          direction_ = -direction_;
          v = Side();
          break;
      }
    }
    touched.clear();
    if (frame - lastTap_ >= kTapEvery) {
      bool threat = false;
      forEachObstacle([&](Vec3 o) {
        const Vec3 d = o - at;
        threat = threat || (o.y > at.y && rebound::Dot(d, d) <= 2.0f * 2.0f);
      });
      if (threat) {
        v = Side();
        lastTap_ = frame;
        set = true;
      }
    }
    return set;
  }

  static Vec3 Clamp(Vec3 p) { return {std::clamp(p.x, -3.5f, 3.5f), std::clamp(p.y, -0.2f, 13.2f), p.z}; }

 private:
  static constexpr long kTapEvery = 12;
  Vec3 Side() const { return {3.25f * float(direction_), 5.5f, 0}; }
  int direction_ = -1;
  long lastTap_ = -kTapEvery;
};

struct Options {
  double seconds = 120;
  uint32_t seed = kDefaultSeed;
  bool stats = false;
  // Bullet's knobs: the build's physics.* settings with --set overrides; gravity is the workload's.
  rebound::PhysicsConfig physics;
};

// Exits with a usage line on anything it does not understand.
inline Options ParseOptions(int argc, char** argv) {
  Options o;
  auto fail = [&](const std::string& why) {
    std::fprintf(stderr,
                 "%s: %s\nusage: %s [--seconds N] [--seed N] [--stats] [--set physics.KEY=VALUE]...\n",
                 argv[0], why.c_str(), argv[0]);
    std::exit(2);
  };
  rebound::Settings settings;
  try {
    settings.LoadDefaults(std::string(REBOUND_ASSETS_DIR) + "/settings.json");
  } catch (const std::exception& e) {
    fail(e.what());
  }
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--stats") {
      o.stats = true;
      continue;
    }
    if ((a != "--seconds" && a != "--seed" && a != "--set") || i + 1 == argc) fail("bad option " + a);
    const char* text = argv[++i];
    if (a == "--set") {
      if (std::string(text).rfind("physics.", 0) != 0) fail("--set takes physics settings only");
      try {
        settings.ApplyAssignment(text);
      } catch (const std::exception& e) {
        fail(e.what());
      }
      continue;
    }
    char* end = nullptr;
    if (a == "--seconds") {
      o.seconds = std::strtod(text, &end);
      if (*end || !(o.seconds > 0 && o.seconds <= 1e6)) fail("--seconds wants a number in (0, 1e6]");
    } else {
      const unsigned long long s = std::strtoull(text, &end, 10);
      if (*end || !*text || text[0] == '-' || s > 0xffffffffull) fail("--seed wants an integer in [0, 2^32)");
      o.seed = uint32_t(s);
    }
  }
  o.physics = rebound::PhysicsConfigFrom(settings);
  o.physics.gravity = {0, kGravity, 0};
  return o;
}

inline long FrameCount(const Options& o) { return long(o.seconds * kFps + 0.5); }

// FNV-1a over the bytes of the final states, so runs compare bit for bit.
class Hash {
 public:
  void Add(Vec3 v) {
    const float f[3] = {v.x, v.y, v.z};
    unsigned char bytes[sizeof f];
    std::memcpy(bytes, f, sizeof f);
    for (unsigned char b : bytes) h_ = (h_ ^ b) * 1099511628211ull;
  }
  void AddBody(Vec3 position, Vec3 velocity, Vec3 angularVelocity) {
    Add(position);
    Add(velocity);
    Add(angularVelocity);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

struct Peaks {
  long contacts = 0, active = 0;
  // The deepest overlap of two solids after the last step, when the pile has mostly settled:
  // what fewer solver passes cost. (Its peak is an obstacle dropping into the pile it fell
  // through as a trigger, whatever the solver.)
  float lastDepth = 0;
  void Take(const rebound::PhysicsStats& s) {
    contacts = std::max(contacts, s.contacts);
    active = std::max(active, s.activeBodies);
    lastDepth = s.deepest;
  }
};

struct Result {
  long frames = 0;
  int spawned = 0, dropped = 0;
  Peaks peaks;
  uint64_t hash = 0;
  double wallSeconds = 0;
};

inline void Print(const Options& o, const Result& r) {
  std::printf("game_s=%.3f frames=%ld spawned=%d dropped=%d wall_s=%.3f", double(r.frames) / kFps, r.frames,
              r.spawned, r.dropped, r.wallSeconds);
  if (o.stats)
    std::printf(" peak_contacts=%ld peak_active=%ld end_depth=%.4f hash=%016llx", r.peaks.contacts,
                r.peaks.active, double(r.peaks.lastDepth), static_cast<unsigned long long>(r.hash));
  std::printf("\n");
}

// The run: Scene(seed, physics), Frame(n) for each frame, TakeStats() after each with --stats,
// Finish(frames). The wall time is the frames', first to last.
template <class Scene>
int Main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const long frames = FrameCount(options);
  auto scene = std::make_unique<Scene>(options.seed, options.physics);
  const auto t0 = std::chrono::steady_clock::now();
  for (long f = 0; f < frames; ++f) {
    scene->Frame(f);
    if (options.stats) scene->TakeStats();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  Result r = scene->Finish(frames);
  r.wallSeconds = wall;
  Print(options, r);
  return 0;
}

}  // namespace pile
