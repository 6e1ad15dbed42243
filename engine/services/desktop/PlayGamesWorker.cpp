// The worker thread of the desktop Play Games backend.
#include "engine/services/desktop/PlayGamesWorker.h"

#include <exception>
#include <utility>

namespace rebound {

PlayGamesWorker::PlayGamesWorker(const std::string& dataFolder)
    : store_(dataFolder), thread_([this] { Run(); }) {}

PlayGamesWorker::~PlayGamesWorker() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so that the worker cannot test its wait condition, miss the change and
    // then sleep through the notification below.
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void PlayGamesWorker::Push(std::shared_ptr<PlayGamesRequest> r, PlayGamesWork work) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back({std::move(r), std::move(work)});
  }
  wake_.notify_all();
}

bool PlayGamesWorker::WaitDone(PlayGamesRequest& r, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  // All requests share `finished_`, so a wake may belong to another one; the predicate tests this
  // request again under the lock. At the time-out the result is whatever `done` holds then.
  return finished_.wait_for(lock, limit, [&] { return r.done; });
}

void PlayGamesWorker::Run() {
  // Before any request's work: what a process killed during a write left behind. Its log lines
  // go with the first answer.
  PlayGamesNotes atStart;
  store_.RemoveStaleTemporaries(atStart);
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      // Tested on the queue, not on `stop_`: with two jobs queued at the stop, both still run
      // before the thread returns.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The start-up notes move into the first job's notes; the exchange leaves `atStart` empty, so
    // later jobs begin with none.
    PlayGamesNotes notes = std::exchange(atStart, {});
    std::function<void()> answer;
    try {
      answer = job.work(store_, notes);
    } catch (const std::exception& e) {
      // `answer` stays empty here, yet the request is still marked done below, so a waiter is not
      // left to run out its limit.
      notes.Error(std::string("Play Games: a request failed: ") + e.what());
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      job.request->answer = std::move(answer);
      job.request->notes = std::move(notes);
      job.request->done = true;
    }
    finished_.notify_all();
  }
}

}  // namespace rebound
