// The AdColony adapter, for the mediation's rewarded-video route: configures the service for the
// app and its one zone, requests a video ad for the zone and plays the ad it received, reporting
// to the callbacks the mediation passed. A plain manager (AdColonyManager::Instance()); the
// service delivers its events on the main thread.
//
// For safety:
// - a configuration that completes without zones is tried again after a pause that starts at 1 s
//   and doubles up to 64 s (game time), not at once and in a loop;
// - a request's callback hears one answer, success or failure, and is then dropped; a play's
//   callback is dropped once the ad has closed;
// - events that come after the instance is gone are dropped.
#pragma once
#include <functional>
#include <memory>

#include "engine/services/Advertising.h"

namespace rebound {
class Context;
}

namespace game {

class AdColonyManager {
 public:
  using RequestCallback = std::function<void(bool)>;
  using PlayCallback = std::function<void(int)>;
  static constexpr const char* kNetwork = "adcolony";  // in the trace
  // The codes a play callback receives.
  static constexpr int kOpened = 0, kClosed = 1, kExpiring = 2, kNoAd = 99;
  static constexpr double kFirstConfigurePause = 1.0, kLongestConfigurePause = 64.0;  // seconds

  explicit AdColonyManager(rebound::Context& ctx) : ctx_(ctx) {}
  static AdColonyManager& Instance();  // the context's single instance (`_instance`)

  bool IsVideoAdsLoaded() const { return IsVideoAdInitialized; }  // configured; not "an ad is ready"
  bool IsInitialized() const { return _isInitialized; }
  void Initialize();
  void SetRequest();
  void ConfigureAds();
  void RequestAd(RequestCallback callback);
  void PlayVideo(PlayCallback callback);

  bool IsVideoAdInitialized = false;
  rebound::AdColonyClient::Ad Ad;
  RequestCallback _requestCallback;
  PlayCallback _playCallback;

 private:
  void OnConfigurationCompleted(const std::vector<std::string>& zoneIds);
  void ConfigureLater();
  void AnswerRequest(bool success);
  void ReportPlay(int code, bool ends);

  rebound::Context& ctx_;
  bool _isInitialized = false;
  double _configurePause = kFirstConfigurePause;
  bool _configurePending = false;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);  // the events' token: expired once this is gone
};

}  // namespace game
