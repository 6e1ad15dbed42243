// A simple bot for long headless sessions. On the title screen it presses start, a second after
// each game over it presses retry, and in play it looks 1.4 seconds ahead: it taps when a
// jump would meet the next obstacle later than staying on course would, and otherwise keeps the
// character off the floor. It reads the game's state and feeds input like a finger.
#pragma once
#include <optional>

#include "engine/base/Math.h"
#include "engine/core/Engine.h"

namespace game {

class AutoPlayer : public rebound::InputSource {
 public:
  void Feed(rebound::Input& input, const rebound::Time& time) override;

  // Where the bot expects the character `seconds` from now, after a tap now (`tap`) or on its
  // present course; empty when there is no character in play. The look-ahead uses this flight.
  std::optional<rebound::Vec3> Predict(float seconds, bool tap) const;

 private:
  bool ShouldTap() const;
  double gameOverSince_ = -1;
  double lastAction_ = -1;
};

}  // namespace game
