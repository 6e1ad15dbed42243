#include "engine/render/WindowGeometry.h"

#include <algorithm>
#include <charconv>

namespace rebound {
namespace {

constexpr int kMinSide = 160;
constexpr int kMaxSide = 16384;
// Enough of the window to find its title bar and drag it back.
constexpr int kMinVisibleW = 120;
constexpr int kMinVisibleH = 80;

}  // namespace

std::string FormatWindowGeometry(const WindowGeometry& g) {
  return std::to_string(g.x) + "," + std::to_string(g.y) + "," + std::to_string(g.w) + "," +
         std::to_string(g.h);
}

std::optional<WindowGeometry> ParseWindowGeometry(std::string_view text,
                                                  const std::vector<WindowGeometry>& displays) {
  int v[4] = {};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (p == end || *p != ',') return std::nullopt;
      ++p;
    }
    // from_chars takes no '+' and no spaces, and reports overflow: all three are damage here.
    const auto [next, ec] = std::from_chars(p, end, v[i]);
    if (ec != std::errc{} || next == p) return std::nullopt;
    p = next;
  }
  if (p != end) return std::nullopt;
  const WindowGeometry g{v[0], v[1], v[2], v[3]};
  if (g.w < kMinSide || g.h < kMinSide || g.w > kMaxSide || g.h > kMaxSide) return std::nullopt;
  for (const WindowGeometry& d : displays) {
    // In 64 bits: a position near INT_MAX plus its width would overflow.
    const long long left = std::max<long long>(g.x, d.x), top = std::max<long long>(g.y, d.y);
    const long long right =
        std::min<long long>(static_cast<long long>(g.x) + g.w, static_cast<long long>(d.x) + d.w);
    const long long bottom =
        std::min<long long>(static_cast<long long>(g.y) + g.h, static_cast<long long>(d.y) + d.h);
    if (right - left >= kMinVisibleW && bottom - top >= kMinVisibleH) return g;
  }
  return std::nullopt;
}

}  // namespace rebound
