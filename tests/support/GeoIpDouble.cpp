#include "support/GeoIpDouble.h"

#include "engine/base/MainThreadQueue.h"

namespace rebound {

namespace {
// Runs `work` after `frames` more passes of the queue: work posted while the queue runs waits
// for the next frame, so each re-post is one frame. Holds no pointer to the double, which a test
// may replace while an answer is on its way.
void PostAfterFrames(MainThreadQueue& queue, int frames, std::function<void()> work) {
  if (frames <= 0) {
    queue.Post(std::move(work));
    return;
  }
  queue.Post([&queue, frames, work = std::move(work)]() mutable {
    PostAfterFrames(queue, frames - 1, std::move(work));
  });
}
}  // namespace

GeoIpService::Answer GeoIpDouble::Ok(std::string body) {
  Answer a;
  a.httpStatus = 200;
  a.body = std::move(body);
  return a;
}

GeoIpService::Answer GeoIpDouble::Success(const std::string& countryCode) {
  return Ok(R"({"status":"success","country":"Somewhere","countryCode":")" + countryCode +
            R"(","query":"192.0.2.1"})");
}

void GeoIpDouble::Get(Done done) {
  ++requests;
  Step step = otherwise;
  if (!script.empty()) {
    step = std::move(script.front());
    script.pop_front();
  }
  if (!done) return;
  if (step.never) {
    held_.push_back(std::move(done));
    return;
  }
  PostAfterFrames(queue_, step.delayFrames,
                  [done = std::move(done), answer = std::move(step.answer)] { done(answer); });
}

bool GeoIpDouble::Release(const Answer& answer, int delayFrames) {
  if (held_.empty()) return false;
  PostAfterFrames(queue_, delayFrames, [done = std::move(held_.front()), answer] { done(answer); });
  held_.pop_front();
  return true;
}

}  // namespace rebound
