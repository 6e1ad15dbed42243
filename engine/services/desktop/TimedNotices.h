// Texts shown one at a time over the game, each for a fixed span of game time, later ones
// waiting behind the current one: the toast (DesktopToast.h) and the Play Games unlock banner
// (UnlockBanner.h). The behaviour's object is active only while a text shows.
// Hazard: the clock is game time, so a time scale of 0 holds the current text on screen.
#pragma once
#include <cstddef>
#include <deque>
#include <string>

#include "engine/core/Behaviour.h"

namespace rebound {

class TimedNotices : public Behaviour {
 public:
  // Shows `text` now, or after the texts already waiting. Beyond `limit` waiting texts a new one
  // is dropped with a warning: a runaway caller would otherwise stack up minutes of notices.
  void Enqueue(std::string text);
  void Update() override;

 protected:
  // `kind` names the notices in the log ("toast").
  TimedNotices(const char* kind, double seconds, size_t limit)
      : kind_(kind), seconds_(seconds), limit_(limit) {}
  // Puts `text` into the notice's picture.
  virtual void Lay(std::string text) = 0;

 private:
  void Present(std::string text);
  const char* const kind_;
  const double seconds_;
  const size_t limit_;
  std::deque<std::string> waiting_;
  bool showing_ = false;
  double shownAt_ = 0;
};

}  // namespace rebound
