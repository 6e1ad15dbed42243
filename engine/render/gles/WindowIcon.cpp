#include "engine/render/gles/WindowIcon.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rebound {

// The character (a green ball with its dark stripe) bouncing on a floor bar inside a dark rounded
// square: the game's look at 64 x 64, as the installed icon (tools/icon) draws it larger.
void SetDrawnWindowIcon(SDL_Window* window) {
  constexpr int kSize = 64;
  std::vector<uint32_t> pixels(kSize * kSize);
  const auto rgba = [](int r, int g, int b, int a) {
    return static_cast<uint32_t>(r) << 24 | static_cast<uint32_t>(g) << 16 | static_cast<uint32_t>(b) << 8 |
           static_cast<uint32_t>(a);
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float cx = x + 0.5f, cy = y + 0.5f;
      // Distance outside the square's rounded corners (radius 12).
      const float qx = std::max(std::abs(cx - 32) - 20, 0.0f), qy = std::max(std::abs(cy - 32) - 20, 0.0f);
      uint32_t c = 0;  // transparent outside the rounded square
      if (std::hypot(qx, qy) <= 12) c = rgba(30, 34, 66, 255);
      if (c && y >= 50 && y < 56 && x >= 12 && x < 52) c = rgba(250, 170, 60, 255);  // the floor
      if (std::hypot(cx - 32, cy - 28) <= 15)  // the ball, its stripe across the middle row
        c = y == 28 ? rgba(26, 115, 31, 255) : rgba(115, 235, 77, 255);
      if (std::hypot(cx - 27, cy - 23) <= 4) c = rgba(215, 250, 200, 255);  // its shine
      pixels[static_cast<size_t>(y) * kSize + x] = c;
    }
  }
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32, kSize * 4,
                                                         SDL_PIXELFORMAT_RGBA8888);
  if (!icon) return;  // a window without an icon still plays
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace rebound
