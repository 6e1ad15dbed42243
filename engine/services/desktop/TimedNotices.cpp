/*
 * Plays texts one after another through a single picture that a subclass fills in. Enqueue
 * presents a text at once when nothing shows and otherwise queues it; Update then replaces an
 * expired text with the next one, or hides the object when none waits. Present restarts the clock,
 * so each text gets its full span.
 */
#include "engine/services/desktop/TimedNotices.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"

namespace rebound {

void TimedNotices::Enqueue(std::string text) {
  if (!showing_) {
    Present(std::move(text));
    return;
  }
  // The text on screen is not counted: a limit of 25 allows one showing and 25 waiting.
  if (waiting_.size() >= limit_) {
    world().context().log.Warning(std::string(kind_) + " dropped: " + std::to_string(limit_) +
                                  " already waiting");
    return;
  }
  waiting_.push_back(std::move(text));
}

void TimedNotices::Update() {
  if (!showing_) return;
  // Game time is a sum of float frame steps: allow for their rounding at the edge.
  if (world().context().time.time - shownAt_ < seconds_ - 1e-6) return;
  if (waiting_.empty()) {
    showing_ = false;
    gameObject()->SetActive(false);
    return;
  }
  std::string next = std::move(waiting_.front());
  waiting_.pop_front();
  Present(std::move(next));
}

void TimedNotices::Present(std::string text) {
  // Laid before the object is activated, so a hidden notice does not come up with its previous
  // text.
  Lay(std::move(text));
  showing_ = true;
  shownAt_ = world().context().time.time;
  gameObject()->SetActive(true);
}

}  // namespace rebound
