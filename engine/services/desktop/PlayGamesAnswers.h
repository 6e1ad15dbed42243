// The desktop Play Games backend's answers: each request's file work goes to the worker
// (PlayGamesWorker.h), and the answer it made runs on the main thread, through the context's
// main-thread queue, at the first frame whose unscaled game time has reached the request's time
// plus its delay, after the log lines the work left. A due answer waits for the worker there (at
// most 5 s), so a headless run on the fixed clock is answered at the same frame every time.
//
// Threads: main thread only; the worker is its own. Ending finishes the work already asked for.
#pragma once
#include <cstddef>
#include <deque>
#include <memory>

#include "engine/services/desktop/PlayGamesWorker.h"

namespace rebound {

class Context;

class PlayGamesAnswers {
 public:
  // The worker keeps its files in `ctx.dataFolder`.
  explicit PlayGamesAnswers(Context& ctx);
  PlayGamesAnswers(const PlayGamesAnswers&) = delete;
  ~PlayGamesAnswers();

  // Runs `work` on the worker; the answer it returns runs on the main thread `delay` seconds of
  // unscaled game time after now.
  void Submit(double delay, PlayGamesWork work);
  // Requests whose answers have not been delivered yet.
  size_t PendingCount() const { return pending_.size(); }

 private:
  void PostPump();
  void Pump();

  Context& ctx_;
  std::unique_ptr<PlayGamesWorker> worker_;
  std::deque<std::shared_ptr<PlayGamesRequest>> pending_;
  bool pumpPosted_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the posted pump holds it weakly
};

}  // namespace rebound
