// The sphere's levels of detail: the level chosen for each size on screen keeps the outline within
// a pixel of the finest level's, seen from any side, and is no finer than it needs to be; and
// drawn frames use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/gles/Meshes.h"

namespace rebound::gles {
namespace {

// Directions spread evenly over the sphere (a Fibonacci lattice), with both poles and a view
// along the equator, where a pole-to-pole mesh has its extremes.
std::vector<Vec3> ViewDirections() {
  std::vector<Vec3> dirs = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0.3826834f, 0, 0.9238795f}};
  const int n = 150;
  for (int i = 0; i < n; ++i) {
    const float y = 1 - 2 * (i + 0.5f) / n, ring = std::sqrt(1 - y * y), th = 2.39996323f * i;
    dirs.push_back({ring * std::cos(th), y, ring * std::sin(th)});
  }
  return dirs;
}

// The largest distance between the outlines of two meshes of diameter 1 seen from the same side,
// over all sides, in units of their radius. Both are convex hulls of their vertices, so each
// outline is the hull of its projected vertices and the distance between two outlines is the
// largest difference of their support functions.
float OutlineDistance(const MeshData& a, const MeshData& b) {
  float worst = 0;
  for (const Vec3& view : ViewDirections()) {
    const Vec3 helper = std::abs(view.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    Vec3 e1 = Cross(view, helper);
    e1 = e1 / e1.Length();
    const Vec3 e2 = Cross(view, e1);
    for (int k = 0; k < 720; ++k) {
      const float phi = 3.14159265f * k / 360;
      const Vec3 out = e1 * std::cos(phi) + e2 * std::sin(phi);
      auto support = [&](const MeshData& m) {
        float h = -1;
        for (const Vertex& v : m.vertices) h = std::max(h, v.px * out.x + v.py * out.y + v.pz * out.z);
        return h;
      };
      worst = std::max(worst, std::abs(support(a) - support(b)));
    }
  }
  return worst / 0.5f;
}

TEST(SphereDetailTest, TheChosenLevelKeepsTheOutlineWithinAPixelAndIsNoFinerThanNeeded) {
  std::vector<MeshData> levels;
  std::vector<float> distance;  // from the finest, per pixel of radius
  for (int level = 0; level < kSphereLevelCount; ++level) {
    levels.push_back(SphereData(level));
    distance.push_back(OutlineDistance(levels[0], levels.back()));
  }
  std::vector<float> radii = {0.5f, 1,  2,  3,  4,  6,   8,   12,  16,  20,
                              24,   32, 48, 64, 96, 128, 200, 320, 640, 1280};
  for (int level = 1; level < kSphereLevelCount; ++level)  // each level's largest size and just past it
    for (float r : {kSphereLevels[level].maxPixelRadius, kSphereLevels[level].maxPixelRadius * 1.01f})
      radii.push_back(r);
  for (const float r : radii) {
    const int level = SphereLevelFor(r);
    SCOPED_TRACE(::testing::Message() << "radius " << r << " px, level " << level);
    ASSERT_GE(level, 0);
    ASSERT_LT(level, kSphereLevelCount);
    EXPECT_LE(distance[level] * r, 1.0f) << "the outline stays within a pixel of the finest";
    if (level + 1 < kSphereLevelCount) {
      EXPECT_GT(distance[level + 1] * r, 0.9f) << "the next coarser level would not have done";
    }
    if (level > 0) {
      EXPECT_LT(levels[level].indices.size(), levels[level - 1].indices.size()) << "coarser is cheaper";
    }
  }
  EXPECT_EQ(SphereLevelFor(1), kSphereLevelCount - 1) << "a sphere a pixel or two across takes the coarsest";
  EXPECT_LT(levels.back().indices.size() * 8, levels[0].indices.size());
}

TEST(SphereDetailTest, EveryLevelIsAClosedSphereOfDiameterOneWoundAsTheBoxIs) {
  for (int level = 0; level < kSphereLevelCount; ++level) {
    SCOPED_TRACE(level);
    const MeshData d = SphereData(level);
    ASSERT_EQ(d.indices.size() % 3, 0u);
    for (const Vertex& v : d.vertices) {
      EXPECT_NEAR(Vec3(v.px, v.py, v.pz).Length(), 0.5f, 1e-5f);
      EXPECT_NEAR(Vec3(v.nx, v.ny, v.nz).Length(), 1.0f, 1e-5f);
    }
    // Wound as the box is, counter-clockwise on screen seen from outside, which in this world (x
    // right, y up, z ahead: left-handed) gives a closed surface a negative signed volume, near
    // the sphere's (0.5236) for the fine levels.
    float volume = 0;
    for (size_t t = 0; t < d.indices.size(); t += 3) {
      const Vertex &a = d.vertices[d.indices[t]], &b = d.vertices[d.indices[t + 1]],
                   &c = d.vertices[d.indices[t + 2]];
      const Vec3 pa{a.px, a.py, a.pz}, pb{b.px, b.py, b.pz}, pc{c.px, c.py, c.pz};
      EXPECT_GT(Cross(pb - pa, pc - pa).Length(), 1e-6f) << "no triangle without area";
      volume += Dot(pa, Cross(pb, pc)) / 6;
    }
    EXPECT_LT(volume, -0.6f * 0.5236f) << "wound alike, and no hole";
    EXPECT_GE(volume, -0.5236f);
  }
}

}  // namespace
}  // namespace rebound::gles
