/*
 * Runs the caller's steps frame by frame; loading is checked before the clock, so an ad ready just
 * as time runs out is still shown.
 */
#include "game/ads/AdWait.h"

namespace game {

rebound::Task WaitForAd(const rebound::Time& time, double limit, bool requestNextFrame, AdWaitSteps steps) {
  if (requestNextFrame) co_await rebound::NextFrame();
  steps.request();
  double t = 0.0;
  for (;;) {
    if (steps.loaded()) {
      steps.show();
      break;
    }
    t += time.deltaTime;
    if (t > limit) {
      steps.giveUp();
      break;
    }
    co_await rebound::NextFrame();
  }
  co_await rebound::NextFrame();
}

}  // namespace game
