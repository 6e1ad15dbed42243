// The context's slots for outside services. Each slot starts with its do-nothing backend (see
// that service's header for what it does not do); the app installs the desktop backends, a
// phone build the SDK ones, a test its doubles.
#pragma once
#include <memory>

#include "engine/platform/JavaBridge.h"
#include "engine/services/Advertising.h"
#include "engine/services/Analytics.h"
#include "engine/services/PlayGames.h"

namespace rebound {

class MainThreadQueue;

struct Services {
  explicit Services(MainThreadQueue& queue) : playGames(std::make_unique<NullPlayGames>(queue)), ads(queue) {}
  AnalyticsServices analytics;  // Flurry and the engine's analytics
  JavaBridgeService toast;      // toasts go through the Java bridge: none off Android, so none show
  std::unique_ptr<PlayGamesClient> playGames;
  AdNetworks ads;
};

}  // namespace rebound
