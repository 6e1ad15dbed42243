// Runs frames until `done` holds, for tests that wait on another thread or process (an HTTP
// answer, a child's reply). Each frame is followed by a short sleep so the wait is real time;
// the bound is generous (tens of seconds) and only stops a test whose answer never comes.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Engine.h"

namespace rebound::testing {

inline constexpr int kFramesUntilBound = 20000;

// True once `done` holds; false when the bound passed first.
inline bool FramesUntil(Engine& engine, const std::function<bool()>& done,
                        int maxFrames = kFramesUntilBound) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    engine.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

}  // namespace rebound::testing
