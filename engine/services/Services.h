// The context's slots for outside services. Each slot starts with its do-nothing backend (see
// that service's header for what it does not do); the app installs the desktop backends, a
// phone build the SDK ones, a test its doubles.
#pragma once
#include <memory>

#include "engine/platform/JavaBridge.h"
#include "engine/services/Advertising.h"
#include "engine/services/Analytics.h"
#include "engine/services/GeoIp.h"
#include "engine/services/PlayGames.h"
#include "engine/services/SheetConnector.h"
#include "engine/services/Toast.h"

namespace rebound {

class MainThreadQueue;

struct Services {
  explicit Services(MainThreadQueue& queue)
      : toast(std::make_unique<NullToast>()),
        playGames(std::make_unique<NullPlayGames>(queue)),
        ads(queue),
        sheets(MakeNullSheetConnector()),
        geoIp(MakeNullGeoIp(queue)) {}
  AnalyticsServices analytics;          // Flurry and the engine's analytics
  JavaBridgeService java;               // the Android runtime; empty off Android
  std::unique_ptr<ToastService> toast;  // off Android; a phone's toasts go through `java`
  std::unique_ptr<PlayGamesClient> playGames;
  AdNetworks ads;
  std::unique_ptr<SheetConnector> sheets;  // the remote ad tables
  std::unique_ptr<GeoIpService> geoIp;
};

}  // namespace rebound
