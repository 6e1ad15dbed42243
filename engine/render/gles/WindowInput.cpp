/*
 * Empties SDL's event queue on each Feed and turns what it finds into calls on the pointer, the
 * input, the device and the window placement. Mouse and touch positions go through the surface
 * into canvas units first, so the pointer sees one kind of coordinate. Window events branch off to
 * OnWindowEvent. What the renderer must learn is left in redraw_ and returned_, which stay set
 * until the matching Take call reads and clears them.
 */
#include "engine/render/gles/WindowInput.h"

#include "engine/core/Context.h"
#include "engine/render/gles/Surface.h"
#include "engine/render/gles/WindowPlacement.h"

namespace rebound::gles {
namespace {

// The keys that stand in for the finger.
bool IsFingerKey(SDL_Keycode k) {
  return k == SDLK_SPACE || k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_UP;
}

}  // namespace

void WindowInput::OnWindowEvent(Input& input, const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      ctx_.device.paused = true;
      // The release may never reach this window once it has lost the focus, so the press is ended
      // here.
      pointer_.Cancel(input);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      ctx_.device.paused = false;
      break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (!offscreen_) placement_.OnMovedOrResized();
      // Only ever raises the flag: a plain move needs no new picture, but must not wipe out a
      // request still waiting.
      redraw_ = redraw_ || e.event == SDL_WINDOWEVENT_SIZE_CHANGED;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      redraw_ = true;
      break;
    default:
      break;
  }
}

void WindowInput::Feed(Input& input, const Time&) {
  // Comes before the first event, and also runs when the queue is empty.
  pointer_.BeginPoll(input);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        ctx_.device.Quit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        ctx_.device.inBackground = true;
        pointer_.Cancel(input);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        // A phone's SDL stops in its poll while the app is away and hands over the whole stay at
        // once: the count-down holds the game for the player all the same.
        ctx_.device.inBackground = false;
        ctx_.device.resumeCountdown = Device::kResumeCountdownFrom;
        returned_ = redraw_ = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        returned_ = redraw_ = true;
        break;
      case SDL_WINDOWEVENT:
        OnWindowEvent(input, e.window);
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
          input.PressBack();
        else if (IsFingerKey(e.key.keysym.sym))
          pointer_.KeyPress(input, e.key.keysym.sym);
        else if (e.key.keysym.sym == SDLK_F11 && !offscreen_)
          placement_.ToggleFullscreen();
        break;
      case SDL_KEYUP:
        if (IsFingerKey(e.key.keysym.sym)) pointer_.KeyRelease(input, e.key.keysym.sym);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL can also report a touch as a mouse event under this id. The finger cases below
        // already handle it, so letting it through would press twice.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          pointer_.Press(ctx_, input,
                         surface_.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          pointer_.Release(ctx_, input,
                           surface_.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          pointer_.Move(ctx_, input,
                        surface_.ToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(surface_.window(), &ww, &wh);
        // Finger positions are fractions of the window: 0.5 in a window 800 wide becomes 400, the
        // same units as the mouse positions above.
        const Vec2 p = surface_.ToCanvas(e.tfinger.x * ww, e.tfinger.y * wh);
        if (e.type == SDL_FINGERDOWN)
          pointer_.Press(ctx_, input, p);
        else if (e.type == SDL_FINGERUP)
          pointer_.Release(ctx_, input, p);
        else
          pointer_.Move(ctx_, input, p);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace rebound::gles
