// A simple bot for long headless sessions: it starts a run from the title screen, taps to keep
// the character in the middle of the field and away from obstacles right above it, and presses
// retry a second after each game over. It reads the game's state and feeds input like a finger.
#pragma once
#include "engine/core/Engine.h"

namespace game {

class AutoPlayer : public rebound::InputSource {
 public:
  void Feed(rebound::Input& input, const rebound::Time& time) override;

 private:
  bool ShouldTap() const;
  double gameOverSince_ = -1;
  double lastAction_ = -1;
};

}  // namespace game
