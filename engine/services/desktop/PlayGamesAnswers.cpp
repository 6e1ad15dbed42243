// The delivery of the desktop Play Games backend's answers (main thread).
#include "engine/services/desktop/PlayGamesAnswers.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Context.h"

namespace rebound {

PlayGamesAnswers::PlayGamesAnswers(Context& ctx)
    : ctx_(ctx), worker_(std::make_unique<PlayGamesWorker>(ctx.dataFolder)) {}

PlayGamesAnswers::~PlayGamesAnswers() {
  alive_.reset();
  worker_.reset();
}

void PlayGamesAnswers::Submit(double delay, PlayGamesWork work) {
  auto r = std::make_shared<PlayGamesRequest>();
  r->due = ctx_.time.unscaledTime + std::max(0.0, delay);
  pending_.push_back(r);
  worker_->Push(r, std::move(work));
  PostPump();
}

void PlayGamesAnswers::PostPump() {
  if (pumpPosted_) return;
  pumpPosted_ = true;
  ctx_.mainThread.Post([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) Pump();
  });
}

void PlayGamesAnswers::Pump() {
  pumpPosted_ = false;
  const double now = ctx_.time.unscaledTime;
  std::vector<std::shared_ptr<PlayGamesRequest>> ready;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // A due answer waits for the worker here, so it lands at the same frame in every run.
    if (now + 1e-9 >= (*it)->due && worker_->WaitDone(**it, std::chrono::seconds(5))) {
      ready.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  if (!pending_.empty()) PostPump();
  const std::weak_ptr<int> alive = alive_;
  for (const std::shared_ptr<PlayGamesRequest>& r : ready) {
    for (const auto& [level, text] : r->notes.lines) ctx_.log.Write(level, text);
    if (r->answer) GuardedCall(ctx_.log, "Play Games answer", r->answer);
    if (alive.expired()) return;  // an answer replaced the backend, and these answers with it
  }
}

}  // namespace rebound
