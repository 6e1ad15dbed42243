/*
 * Remembers the window's last normal place and switches full screen, keeping the device's switch
 * in step. Stored reads the kept place before there is a window; Track must then supply the
 * window, since the other methods ask SDL about it. Moves, resizes and the step into full screen
 * refresh windowed_, which Save writes out.
 */
#include "engine/render/gles/WindowPlacement.h"

#include <string>
#include <vector>

#include "engine/base/QuoteInput.h"
#include "engine/core/Context.h"

namespace rebound::gles {

std::optional<WindowGeometry> WindowPlacement::Stored() const {
  if (!ctx_.prefs.HasKey(kWindowGeometryKey)) return std::nullopt;
  std::vector<WindowGeometry> displays;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i)
    if (SDL_Rect r; SDL_GetDisplayBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
  const std::string text = ctx_.prefs.GetString(kWindowGeometryKey);
  std::optional<WindowGeometry> g = ParseWindowGeometry(text, displays);
  if (!g)
    ctx_.log.Warning("window: the kept window place " + QuoteInput(text) +
                     " is damaged or off every display; ignored");
  return g;
}

void WindowPlacement::Track(SDL_Window* window) {
  window_ = window;
  windowed_ = Current();
}

bool WindowPlacement::Normal() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0;
}

WindowGeometry WindowPlacement::Current() const {
  WindowGeometry g;
  SDL_GetWindowPosition(window_, &g.x, &g.y);
  SDL_GetWindowSize(window_, &g.w, &g.h);
  return g;
}

bool WindowPlacement::Fullscreen() const {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test covers both kinds of full screen.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowPlacement::OnMovedOrResized() {
  if (Normal()) windowed_ = Current();
}

void WindowPlacement::Save() {
  if (Normal()) windowed_ = Current();
  if (!windowed_) return;
  const std::string text = FormatWindowGeometry(*windowed_);
  // An unchanged place costs no write.
  if (ctx_.prefs.GetString(kWindowGeometryKey) == text) return;
  try {
    ctx_.prefs.SetString(kWindowGeometryKey, text);
  } catch (const std::exception& e) {
    ctx_.log.Warning(std::string("window: its place is not kept: ") + e.what());
  }
}

void WindowPlacement::FollowDevice() {
  if (ctx_.device.fullScreen != agreed_) SetFullscreen(ctx_.device.fullScreen);
}

void WindowPlacement::ToggleFullscreen() { SetFullscreen(!Fullscreen()); }

void WindowPlacement::SetFullscreen(bool on) {
  const bool full = Fullscreen();
  if (on != full) {
    if (!full) {
      // Noted before the switch, because afterwards the flags no longer tell whether the window
      // was maximised.
      restoreAfterFullscreen_ = Normal();
      if (restoreAfterFullscreen_) windowed_ = Current();
    }
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      ctx_.log.Warning(std::string("window: full screen: ") + SDL_GetError());
    } else if (full && restoreAfterFullscreen_ && windowed_) {
      // Not every video driver gives the old place back by itself; a maximised window is left to it.
      SDL_SetWindowSize(window_, windowed_->w, windowed_->h);
      SDL_SetWindowPosition(window_, windowed_->x, windowed_->y);
    }
  }
  // Reads back what the window really did. After a refusal the device's switch returns to the
  // actual state and agreed_ matches it, so FollowDevice does not try again each frame.
  agreed_ = ctx_.device.fullScreen = Fullscreen();
}

}  // namespace rebound::gles
