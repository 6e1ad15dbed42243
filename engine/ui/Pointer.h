// A window's pointer (the mouse's left button, or a finger on a touch screen) as the game's
// input: it holds touch 0 and turns taps on controls into clicks. The window translates its
// events into canvas pixels and hands them here, once per poll.
//
// A tap clicks the control the finger went down on when the finger lifts over that same control,
// as touch screens do; sliding off the control cancels the tap, even if the finger comes back.
// The click carries the control's handle, not its name: controls may share a name (the title's
// and the score board's mute buttons do), and a name reaches whichever of them is on top.
//
// Keys may stand in for the finger (the window's Space, Enter and Up): the finger goes down at
// kKeyFingerPoint and never clicks, whatever is drawn there. One finger at a time: while the mouse
// holds it the keys are ignored, and while a key holds it the mouse and the other keys are.
#pragma once
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace rebound {

class Context;
class GameObject;
class Input;

// The playfield's lower middle: no control of the game covers it.
inline constexpr Vec2 kKeyFingerPoint{360, 960};

class Pointer {
 public:
  // At the start of each poll: a lift held back from the last poll lands now.
  void BeginPoll(Input& input);
  // A press off the canvas (on the letterbox bars) is ignored, and so are the moves and the lift
  // that follow it.
  void Press(Context& ctx, Input& input, Vec2 canvas);
  void Move(Context& ctx, Input& input, Vec2 canvas);
  void Release(Context& ctx, Input& input, Vec2 canvas);
  // `key` tells the keys apart; only the key that put the finger down lifts it.
  void KeyPress(Input& input, int key);
  void KeyRelease(Input& input, int key);
  // The window lost focus: whatever holds the finger lets go, with no click, as a phone cancels
  // the touches of an app sent to the background.
  void Cancel(Input& input);

 private:
  void Lift(Input& input, Vec2 canvas);
  bool down_ = false;
  int key_ = 0;  // the key holding the finger; 0: the mouse or a touch does
  Vec2 at_;      // where the finger is
  // A press and a lift inside one poll would end the touch before any behaviour saw it begin:
  // the lift waits for the next poll.
  bool pressedThisPoll_ = false;
  bool releasePending_ = false;
  Vec2 releaseAt_;
  Ref<GameObject> control_;  // the control the finger went down on, while it has not slid off
};

}  // namespace rebound
