// A test double of the geo-IP lookup. It records how often it was asked and answers through the
// context's queue, on the main thread and never inside the call, as the real backend does, after
// as many frames as its script says; it can also hold a request unanswered until Release.
// Thread-unsafe by design: tests drive it from the main thread.
#pragma once
#include <deque>

#include "engine/services/GeoIp.h"

namespace rebound {

class GeoIpDouble final : public GeoIpService {
 public:
  // One scripted answer: delivered `delayFrames` frames after the frame that asked (0: the
  // next), or never (held: only Release answers it).
  struct Step {
    Answer answer;
    int delayFrames = 0;
    bool never = false;
  };
  static Step Silent() { return Step{{}, 0, true}; }
  // An HTTP 200 answer with `body`; a successful lookup of `countryCode`.
  static Answer Ok(std::string body);
  static Answer Success(const std::string& countryCode);

  explicit GeoIpDouble(MainThreadQueue& queue) : queue_(queue) {}

  // Each request takes the next step; once they are used up, every request gets `otherwise`.
  std::deque<Step> script;
  Step otherwise = Silent();

  int requests = 0;
  size_t heldCount() const { return held_.size(); }
  // Answers the oldest held request, `delayFrames` frames after the next; false when none is held.
  bool Release(const Answer& answer, int delayFrames = 0);

  void Get(Done done) override;

 private:
  MainThreadQueue& queue_;
  std::deque<Done> held_;
};

}  // namespace rebound
