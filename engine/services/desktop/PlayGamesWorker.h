// The desktop Play Games backend's worker thread: it first removes what interrupted writes left
// in the store's folders, then runs each request's file work against the store
// (PlayGamesStore.h), one at a time in request order, and leaves the answer the work made, and
// its log lines, in the request for the main thread to deliver (PlayGamesAnswers.h).
//
// Threads: Push and WaitDone are the main thread's; the work, and with it the store, runs on the
// worker alone. A request's result fields are written under the worker's lock and read by the
// main thread only once WaitDone has seen `done`.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/services/desktop/PlayGamesStore.h"

namespace rebound {

// One request between its asking and its answer.
struct PlayGamesRequest {
  double due = 0;  // unscaled game time
  // Set by the worker under its lock.
  bool done = false;
  std::function<void()> answer;
  PlayGamesNotes notes;
};

class PlayGamesWorker {
 public:
  explicit PlayGamesWorker(const std::string& dataFolder);
  PlayGamesWorker(const PlayGamesWorker&) = delete;
  // Finishes the requests already asked for (a commit in the queue is not lost), then ends.
  ~PlayGamesWorker();

  void Push(std::shared_ptr<PlayGamesRequest> r, PlayGamesWork work);
  // Main thread: true once `r` is done, waiting at most `limit`.
  bool WaitDone(PlayGamesRequest& r, std::chrono::milliseconds limit);

 private:
  struct Job {
    std::shared_ptr<PlayGamesRequest> request;
    PlayGamesWork work;
  };

  void Run();

  PlayGamesStore store_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::deque<Job> jobs_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts running in the constructor
};

}  // namespace rebound
