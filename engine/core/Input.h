// Touch and key input as the game reads it: touch count, touch 0 with its phase, and whether the
// back key (Escape on desktop) went down this frame. The window or a headless script feeds it
// once per frame, before any behaviour runs.
//
// A screen drawn over the game that answers the back key itself takes it, as an outside
// service's own screen does on a phone, where the game never sees the key: while such a screen
// lives, the frame loop hands it the back press before any behaviour runs, and the game reads
// none. The input is recorded before that hand-over, so a replay's "back" reaches the same
// screen again.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace rebound {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vec2 position;  // logical pixels, origin top-left
  TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode { Escape };

// A click on a control. A tap on the window carries the handle of the very control it hit (names
// are not unique); a click by name (a script's "click NAME", the bot) leaves `control` null and
// goes to the topmost active control of that name.
struct Click {
  Handle control;
  std::string name;
};

class Input {
 public:
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
  bool GetKeyDown(KeyCode k) const { return k == KeyCode::Escape && backDown_; }
  // Controls clicked this frame, in order.
  const std::vector<Click>& clicks() const { return clicks_; }

  // Feeding, once per frame: the finger state and the edge events of this frame.
  void BeginFrame();
  void SetFinger(bool down, Vec2 position);  // a press begins a touch, a release ends it
  void PressBack() { backDown_ = true; }
  void QueueClick(std::string name) { clicks_.push_back({Handle{}, std::move(name)}); }
  void QueueClick(Handle control, std::string name) { clicks_.push_back({control, std::move(name)}); }

  // `screen` takes the back key while it lives; the latest screen still alive takes each press.
  void TakeBackWhile(Ref<Object> screen, std::function<void()> onBack);
  // The frame loop's hand-over, once input is fed: the taking screen's answer to this frame's
  // back press (the press is then gone for everyone else), or empty when no screen takes it.
  std::function<void()> HandOverBack();

 private:
  struct BackTaker {
    Ref<Object> screen;
    std::function<void()> onBack;
  };
  void DropGoneTakers();
  std::vector<Touch> touches_;
  bool fingerDown_ = false;
  bool backDown_ = false;
  std::vector<Click> clicks_;
  std::vector<BackTaker> backTakers_;
};

}  // namespace rebound
