// The adapters' bounded wait for an ad to load, as one frame-stepped task: request it (at once, or
// a frame later), then check in that frame and once a frame after: show it once it has loaded, or
// give up once `limit` seconds of (scaled) frame time have gone by without it; then one more
// frame, and the task ends. Started and stopped by name by its adapter, it dies with it.
#pragma once
#include <functional>

#include "engine/base/Time.h"
#include "engine/core/Task.h"

namespace game {

struct AdWaitSteps {
  std::function<void()> request;
  std::function<bool()> loaded;
  std::function<void()> show;
  std::function<void()> giveUp;
};

rebound::Task WaitForAd(const rebound::Time& time, double limit, bool requestNextFrame, AdWaitSteps steps);

}  // namespace game
