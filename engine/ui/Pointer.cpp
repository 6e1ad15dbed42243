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
  if (p.x < 0 || p.y < 0 || p.x >= kCanvasWidth || p.y >= kCanvasHeight) return;
  input.SetFinger(true, p);
  down_ = true;
  pressedThisPoll_ = true;
  control_ = HitTest(ctx, p);
}

void Pointer::Move(Context& ctx, Input& input, Vec2 p) {
  if (!down_) return;
  input.SetFinger(true, p);
  if (control_ && HitTest(ctx, p) != control_.Get()) control_.Reset();
}

void Pointer::Release(Context& ctx, Input& input, Vec2 p) {
  if (!down_) return;
  down_ = false;
  if (pressedThisPoll_) {
    releasePending_ = true;
    releaseAt_ = p;
  } else {
    input.SetFinger(false, p);
  }
  const Ref<GameObject> pressed = control_;
  control_.Reset();
  // Hit-tested again at the lift: the finger may have come down on the control and lifted off it
  // without a move in between (a mouse button released elsewhere, a lost motion event).
  if (GameObject* go = pressed.Get(); go && HitTest(ctx, p) == go)
    input.QueueClick(go->GetHandle(), go->name());
}

}  // namespace rebound
