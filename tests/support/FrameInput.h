// One frame of the loop whose input is fed by `feed(input)`: a scripted click, the window's pointer.
#pragma once
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"

namespace rebound::testing {

template <class F>
void FrameWithInput(Engine& engine, F&& feed) {
  struct Source : InputSource {
    F* feed = nullptr;
    void Feed(Input& in, const Time&) override { (*feed)(in); }
  } source;
  source.feed = &feed;
  engine.SetInputSource(&source);
  engine.Frame();
  engine.SetInputSource(nullptr);
}

}  // namespace rebound::testing
