/*
 * Implements the parts of the ad network doubles that raise events and hand out ad objects. Game
 * calls update counters and flags, while a test's calls change the load state and then invoke the
 * stored callbacks on the calling thread. The Create functions keep a shared pointer to each ad
 * they return, so a test can still drive and inspect it after the game lets go. For AdMob, a raise
 * can also be queued to a worker thread, which starts on first use and is drained and joined by
 * the destructor.
 */
#include "support/AdNetworksDouble.h"

namespace rebound {

// ---- AdMob ----

void AdMobDouble::Ad::Show() {
  ++shows;
  loaded = false;
}

void AdMobDouble::Ad::Raise(AdEvent event, const EventArgs& args) {
  // A destroyed ad stays silent even if the test finishes or fails its load afterwards.
  if (destroyed || !listener_) return;
  EventArgs a = args;
  if (a.sender.empty()) a.sender = "AdMobDouble";
  listener_(event, a);
}

void AdMobDouble::Ad::FailLoad(const std::string& message) {
  loaded = false;
  EventArgs args;
  // The message goes into both fields, so a listener may read either one.
  args.text = args.message = message;
  Raise(AdEvent::FailedToLoad, args);
}

void AdMobDouble::Video::AddListener(VideoListener listener) {
  const std::lock_guard<std::mutex> lock(mutex_);
  listeners_.push_back(std::move(listener));
}

void AdMobDouble::Video::LoadAd(const AdRequest&, const std::string& adUnitId) {
  ++loads;
  lastAdUnitId = adUnitId;
}

void AdMobDouble::Video::Show() {
  ++shows;
  loaded = false;
}

size_t AdMobDouble::Video::ListenerCount() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return listeners_.size();
}

// The list is copied under the lock and called without it, so a listener may call AddListener
// without deadlocking. One added that way first hears the next event.
void AdMobDouble::Video::Raise(VideoEvent event, const EventArgs& args) {
  std::vector<VideoListener> listeners;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    listeners = listeners_;
  }
  EventArgs a = args;
  if (a.sender.empty()) a.sender = "AdMobDouble";
  for (const VideoListener& l : listeners)
    if (l) l(event, a);
}

void AdMobDouble::Video::Reward(const std::string& type, double amount) {
  EventArgs args;
  args.rewardType = type;
  args.rewardAmount = amount;
  Raise(VideoEvent::Rewarded, args);
}

AdMobDouble::~AdMobDouble() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so the worker cannot miss the wake-up between testing its condition and
    // going to sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  // Not joinable if nothing was ever handed over. Otherwise the join is required, since destroying
  // a running std::thread terminates the program.
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<AdMobClient::BannerView> AdMobDouble::CreateBannerView(const std::string& adUnitId, AdSize,
                                                                       AdPosition, AdListener listener) {
  banners.push_back(std::make_shared<Ad>(adUnitId, std::move(listener)));
  return banners.back();
}

std::shared_ptr<AdMobClient::InterstitialAd> AdMobDouble::CreateInterstitial(const std::string& adUnitId,
                                                                             AdListener listener) {
  interstitials.push_back(std::make_shared<Ad>(adUnitId, std::move(listener)));
  return interstitials.back();
}

void AdMobDouble::RaiseOnOwnThread(std::function<void()> raise) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the work is queued, so Idle cannot report true while this item is still
    // waiting.
    ++handed_;
    work_.push_back(std::move(raise));
    if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
  }
  wake_.notify_one();
}

void AdMobDouble::Work() {
  for (;;) {
    std::function<void()> next;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
      if (work_.empty()) return;  // stopping, and everything handed over has run
      next = std::move(work_.front());
      work_.pop_front();
    }
    // Runs without the lock, so the game thread can queue more meanwhile and the work itself may
    // call RaiseOnOwnThread.
    next();
    // Counted after the call returns: with three handed over and the third still running, the
    // counts are 3 and 2 and Idle is false.
    ++raised_;
  }
}

// ---- Audience Network ----

void AudienceNetworkDouble::Ad::DidLoad() {
  if (disposed) return;
  // Set before the callback, so a handler that asks IsValid at once gets true.
  valid = true;
  if (callbacks_.didLoad) callbacks_.didLoad();
}

void AudienceNetworkDouble::Ad::DidFail(const std::string& error) {
  if (!disposed && callbacks_.didFailWithError) callbacks_.didFailWithError(error);
}

void AudienceNetworkDouble::Ad::WillLogImpression() {
  if (!disposed && callbacks_.willLogImpression) callbacks_.willLogImpression();
}

void AudienceNetworkDouble::Ad::DidClick() {
  if (!disposed && callbacks_.didClick) callbacks_.didClick();
}

std::shared_ptr<AudienceNetworkClient::AdView> AudienceNetworkDouble::CreateAdView(
    const std::string& placementId, Callbacks callbacks) {
  adViews.push_back(std::make_shared<Ad>(placementId, std::move(callbacks)));
  return adViews.back();
}

std::shared_ptr<AudienceNetworkClient::InterstitialAd> AudienceNetworkDouble::CreateInterstitial(
    const std::string& placementId, Callbacks callbacks) {
  interstitials.push_back(std::make_shared<Ad>(placementId, std::move(callbacks)));
  return interstitials.back();
}

// ---- AdColony ----

void AdColonyDouble::CompleteConfiguration(const std::vector<std::string>& zoneIds) {
  if (events.onConfigurationCompleted) events.onConfigurationCompleted(zoneIds);
}

AdColonyClient::Ad AdColonyDouble::SucceedRequest() {
  // Uses the latest request without consuming it, so two calls in a row give two ads, ad1 and ad2,
  // for the same zone. With no request yet the zone is empty.
  const std::string zone = requests.empty() ? std::string() : requests.back().zoneId;
  Ad ad = std::make_shared<const InterstitialAd>(InterstitialAd{"ad" + std::to_string(++made_), zone});
  if (events.onRequestInterstitial) events.onRequestInterstitial(ad);
  return ad;
}

void AdColonyDouble::FailRequest() {
  const std::string zone = requests.empty() ? std::string() : requests.back().zoneId;
  // A failure has no ad to pass, so the handler gets just the zone.
  if (events.onRequestInterstitialFailed) events.onRequestInterstitialFailed(zone);
}

void AdColonyDouble::Opened(const Ad& ad) {
  if (events.onOpened) events.onOpened(ad);
}

void AdColonyDouble::Closed(const Ad& ad) {
  if (events.onClosed) events.onClosed(ad);
}

void AdColonyDouble::Expiring(const Ad& ad) {
  if (events.onExpiring) events.onExpiring(ad);
}

}  // namespace rebound
