// Touch and key input as the game reads it: touch count, touch 0 with its phase, and whether the
// back key (Escape on desktop) went down this frame. The window or a headless script feeds it
// once per frame, before any behaviour runs.
#pragma once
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

 private:
  std::vector<Touch> touches_;
  bool fingerDown_ = false;
  bool backDown_ = false;
  std::vector<Click> clicks_;
};

}  // namespace rebound
