// What a game's Play Games project holds, as the service's own screens list it: the
// achievements, in the project's order, and the leaderboard, each under the id the client's
// calls name it by. On a phone the project lives at the service; a backend that stands in for
// the service (the desktop one) is given it by whoever installs that backend.
#pragma once
#include <string>
#include <vector>

namespace rebound {

struct PlayGamesCatalogue {
  struct Achievement {
    std::string id;
    std::string name;
    int totalSteps = 0;  // 0: a standard (not incremental) achievement
  };
  std::vector<Achievement> achievements;
  std::string leaderboardId;
  std::string leaderboardName;
};

}  // namespace rebound
