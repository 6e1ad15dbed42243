#include "engine/base/MainThreadQueue.h"

#include <cmath>

namespace rebound {

namespace {
// Game time is a sum of float frame steps: a due time counts as reached within this much.
constexpr double kDueSlack = 1e-9;
}  // namespace

MainThreadQueue::Ticket& MainThreadQueue::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    Drop();
    slot_ = std::move(other.slot_);
  }
  return *this;
}

void MainThreadQueue::Ticket::Fill(std::function<void()> work, double notBefore) {
  if (!slot_) return;
  {
    const std::lock_guard<std::mutex> lock(slot_->mutex);
    slot_->work = std::move(work);
    slot_->notBefore = std::isfinite(notBefore) ? notBefore : 0;
    slot_->state = Slot::State::Filled;
  }
  slot_->changed.notify_all();
  slot_.reset();
}

void MainThreadQueue::Ticket::Drop() {
  if (!slot_) return;
  {
    const std::lock_guard<std::mutex> lock(slot_->mutex);
    slot_->state = Slot::State::Dropped;
  }
  slot_->changed.notify_all();
  slot_.reset();
}

void MainThreadQueue::SetLockstep(bool on, double latencySeconds) {
  lockstep_ = on;
  latency_ = std::isfinite(latencySeconds) && latencySeconds > 0 ? latencySeconds : 0;
}

MainThreadQueue::Ticket MainThreadQueue::Hold() {
  auto slot = std::make_shared<Slot>();
  held_.push_back(Held{slot, now_, now_ + latency_, nextOrder_++});
  return Ticket(std::move(slot));
}

void MainThreadQueue::RunPending(Log& log, double now) {
  now_ = now;
  const uint64_t takenBefore = nextOrder_;  // tickets taken by this run's work wait a frame
  for (Stepper* s : steppers_) s->Settle();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    running_.swap(posted_);
  }
  for (Stepper* s : steppers_) s->Advance();
  for (std::function<void()>& work : running_) GuardedCall(log, "posted work", work);
  running_.clear();
  ReleaseDue(log, takenBefore);
}

size_t MainThreadQueue::FilledHeldCount() const {
  size_t n = 0;
  for (const Held& h : held_) {
    const std::lock_guard<std::mutex> lock(h.slot->mutex);
    n += h.slot->state == Slot::State::Filled;
  }
  return n;
}

void MainThreadQueue::ReleaseDue(Log& log, uint64_t takenBefore) {
  for (;;) {
    auto next = held_.end();
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (it->order >= takenBefore || it->due > now_ + kDueSlack) continue;
      if (next == held_.end() || it->due < next->due || (it->due == next->due && it->order < next->order))
        next = it;
    }
    if (next == held_.end()) return;
    std::function<void()> work;
    {
      Slot& s = *next->slot;
      std::unique_lock<std::mutex> lock(s.mutex);
      // The filler bounds this wait (a request's time-out); a dropped ticket ends it at once.
      s.changed.wait(lock, [&] { return s.state != Slot::State::Waiting; });
      if (s.state == Slot::State::Filled && next->taken + s.notBefore > next->due) {
        next->due = next->taken + s.notBefore;  // moved later, maybe still within this frame
        continue;
      }
      work = std::move(s.work);
    }
    held_.erase(next);  // before the work runs: it may take a ticket of its own
    if (work) GuardedCall(log, "held work", work);
  }
}

}  // namespace rebound
