/*
 * Input events write the finger into Input at once, except a lift in the same poll as its press:
 * Lift parks that one and the next BeginPoll sends it, so BeginPoll must run before the poll's
 * events. Release, KeyRelease and Cancel all end the touch through Lift. Only Release can queue a
 * click.
 */
#include "engine/ui/Pointer.h"

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Widgets.h"

namespace rebound {

void Pointer::BeginPoll(Input& input) {
  pressedThisPoll_ = false;
  if (releasePending_) {
    input.SetFinger(false, releaseAt_);
    releasePending_ = false;
  }
}

void Pointer::Press(Context& ctx, Input& input, Vec2 p) {
  if (down_ && key_ != 0) return;
  if (p.x < 0 || p.y < 0 || p.x >= kCanvasWidth || p.y >= kCanvasHeight) return;
  input.SetFinger(true, p);
  down_ = true;
  at_ = p;
  pressedThisPoll_ = true;
  control_ = HitTest(ctx, p);
}

void Pointer::Move(Context& ctx, Input& input, Vec2 p) {
  if (!down_ || key_ != 0) return;
  input.SetFinger(true, p);
  at_ = p;
  // With no control set there is no hit test, so a slide that began on bare canvas cannot pick up
  // a control on its way.
  if (control_ && HitTest(ctx, p) != control_.Get()) control_.Reset();
}

void Pointer::KeyPress(Input& input, int key) {
  if (down_ || key == 0) return;
  input.SetFinger(true, kKeyFingerPoint);
  down_ = true;
  key_ = key;
  at_ = kKeyFingerPoint;
  pressedThisPoll_ = true;
}

void Pointer::KeyRelease(Input& input, int key) {
  if (!down_ || key_ != key || key == 0) return;
  Lift(input, kKeyFingerPoint);
}

void Pointer::Cancel(Input& input) {
  if (!down_) return;
  Lift(input, at_);
  control_.Reset();
}

void Pointer::Lift(Input& input, Vec2 p) {
  down_ = false;
  key_ = 0;
  if (pressedThisPoll_) {
    releasePending_ = true;
    releaseAt_ = p;
  } else {
    input.SetFinger(false, p);
  }
}

void Pointer::Release(Context& ctx, Input& input, Vec2 p) {
  if (!down_ || key_ != 0) return;
  Lift(input, p);
  // Taken out before control_ is cleared. The click is queued now even when Lift has held the
  // finger's lift back to the next poll.
  const Ref<GameObject> pressed = control_;
  control_.Reset();
  // Hit-tested again at the lift: the finger may have come down on the control and lifted off it
  // without a move in between (a mouse button released elsewhere, a lost motion event).
  if (GameObject* go = pressed.Get(); go && HitTest(ctx, p) == go)
    input.QueueClick(go->GetHandle(), go->name());
}

}  // namespace rebound
