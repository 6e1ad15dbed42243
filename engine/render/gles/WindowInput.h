// SDL's events as the engine's input: the mouse or a touch as the finger (engine/ui/Pointer.h:
// a tap on a control is a click on it), Space, Enter and Up as a finger that clicks nothing (key
// repeat ignored), Escape and the Android back key as back, closing the window as quit, F11 as
// full screen on and off (shown windows only); losing the focus pauses the game (Device::paused)
// and lets go of the finger, regaining it resumes; the app's will/did-enter-background events
// hold it (Device::inBackground) and let go of the finger too, did-enter-foreground lets it go on
// and tells the renderer to look at its GL context (as does SDL's own word that it made the
// context anew, SDL_RENDER_DEVICE_RESET).
#pragma once
#include <SDL.h>

#include <utility>

#include "engine/core/Engine.h"
#include "engine/ui/Pointer.h"

namespace rebound {
class Context;
}  // namespace rebound

namespace rebound::gles {

class Surface;
class WindowPlacement;

class WindowInput : public InputSource {
 public:
  // `offscreen`: the hidden window of an offscreen renderer, which has no place and no full screen.
  WindowInput(Context& ctx, const Surface& surface, WindowPlacement& placement, bool offscreen)
      : ctx_(ctx), surface_(surface), placement_(placement), offscreen_(offscreen) {}
  void Feed(Input& input, const Time& time) override;
  // Since last asked: whether the window must be drawn again though the game stands still (it
  // was uncovered, resized, or is back from the background), and whether the app came back from
  // the background (its GL context may be gone).
  bool TakeRedraw() { return std::exchange(redraw_, false); }
  bool TakeReturned() { return std::exchange(returned_, false); }

 private:
  void OnWindowEvent(Input& input, const SDL_WindowEvent& e);

  Context& ctx_;
  const Surface& surface_;
  WindowPlacement& placement_;
  bool offscreen_;
  Pointer pointer_;
  bool redraw_ = false;
  bool returned_ = false;
};

}  // namespace rebound::gles
