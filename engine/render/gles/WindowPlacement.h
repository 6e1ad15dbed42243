// Where the window is on the desktop and whether it fills its display: the place kept in the
// preferences (engine/render/WindowGeometry.h) is where the next run opens, and it is always a
// windowed place. Full screen and maximised windows leave it as it was, so a window closed in
// full screen reopens where it was before; leaving full screen puts it back there, as not every
// video driver does by itself. Full screen is the device's switch (Device::fullScreen) as much
// as the player's (F11): the window takes up a change the game makes to it and writes the
// player's back into it, so the two never pull against each other.
#pragma once
#include <SDL.h>

#include <optional>

#include "engine/render/WindowGeometry.h"

namespace rebound {
class Context;
}  // namespace rebound

namespace rebound::gles {

class WindowPlacement {
 public:
  explicit WindowPlacement(Context& ctx) : ctx_(ctx) {}
  // The kept place, when it reads cleanly and lands on a display there is now; a kept value that
  // does not is logged and ignored. Asks SDL's video about the displays.
  std::optional<WindowGeometry> Stored() const;
  // The window now shown: its place so far is the windowed one.
  void Track(SDL_Window* window);
  WindowGeometry Current() const;
  bool Fullscreen() const;
  // Moved or resized: remembered while the window is neither full screen nor maximised.
  void OnMovedOrResized();
  // Once a frame: full screen on or off when the game changed Device::fullScreen since the window
  // and it last agreed.
  void FollowDevice();
  void ToggleFullscreen();  // F11
  // Into the preferences, once the window closes; a store that cannot be written is a warning.
  void Save();

 private:
  bool Normal() const;  // neither full screen nor maximised
  // On or off as asked; then the device's switch says what the window does (a refusal is logged).
  void SetFullscreen(bool on);

  Context& ctx_;
  SDL_Window* window_ = nullptr;
  // The last place the window had while neither full screen nor maximised: what is kept for the
  // next run, whatever state the window is in when it closes.
  std::optional<WindowGeometry> windowed_;
  bool restoreAfterFullscreen_ = false;
  bool agreed_ = false;  // Device::fullScreen as the window last took it up or set it
};

}  // namespace rebound::gles
