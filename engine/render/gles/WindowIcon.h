// The window's icon, drawn here rather than read from a file: the window has one even where the
// assets were never installed beside the executable.
#pragma once

struct SDL_Window;

namespace rebound {

void SetDrawnWindowIcon(SDL_Window* window);

}  // namespace rebound
