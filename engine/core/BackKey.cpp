// The back key's hand-over to a screen that takes it (Input.h). Apart from Input.cpp, which the
// script parser's fuzz target links on its own: a screen's handle resolves through the worlds.
#include <utility>

#include "engine/core/Input.h"

namespace rebound {

void Input::TakeBackWhile(Ref<Object> screen, std::function<void()> onBack) {
  DropGoneTakers();  // screens that closed without a back press
  backTakers_.push_back({screen, std::move(onBack)});
}

std::function<void()> Input::HandOverBack() {
  if (!backDown_) return {};
  DropGoneTakers();
  if (backTakers_.empty()) return {};
  backDown_ = false;
  return backTakers_.back().onBack;
}

void Input::DropGoneTakers() {
  std::erase_if(backTakers_, [](const BackTaker& t) { return !t.screen.Get(); });
}

}  // namespace rebound
