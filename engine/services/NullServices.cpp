/*
 * Supplies backends that reach no outside service, so calling code runs the same path with or
 * without one. A request that has an answer copies the callback it needs and posts it to the
 * shared main-thread queue, where it reports failure; AdColony's configuration is the exception
 * and reports completion. The spreadsheet connector stays silent. The posted work captures
 * callbacks and plain values rather than the backend, so it can still run after the backend is
 * gone. The queue is held by reference and must outlive each backend that uses it.
 */
#include "engine/base/MainThreadQueue.h"
#include "engine/services/Advertising.h"
#include "engine/services/GeoIp.h"
#include "engine/services/PlayGames.h"
#include "engine/services/SheetConnector.h"

namespace rebound {
namespace {
// A null backend still answers as a service does: later, on the main thread.
template <class F>
void Later(MainThreadQueue& queue, F&& f) {
  // Forwarding lets a temporary lambda move into the queue instead of being copied along with the
  // callback it captured.
  queue.Post(std::forward<F>(f));
}
}  // namespace

const char* ToString(PlayGamesClient::Status status) {
  using S = PlayGamesClient::Status;
  switch (status) {
    case S::Success:
      return "Success";
    case S::TimeoutError:
      return "TimeoutError";
    case S::InternalError:
      return "InternalError";
    case S::AuthenticationError:
      return "AuthenticationError";
    case S::BadInputError:
      return "BadInputError";
  }
  // Reached only by a value outside the enumerators, which then reads as an internal error.
  return "InternalError";
}

// Names shared with Status are taken from the other overload, so both enums spell them alike.
// InternalError leaves the switch and shares the final return with values outside the enumerators.
const char* ToString(PlayGamesClient::SelectStatus status) {
  using S = PlayGamesClient::SelectStatus;
  using R = PlayGamesClient::Status;
  switch (status) {
    case S::Selected:
      return "Selected";
    case S::Closed:
      return "Closed";
    case S::TimeoutError:
      return ToString(R::TimeoutError);
    case S::InternalError:
      break;
    case S::AuthenticationError:
      return ToString(R::AuthenticationError);
    case S::BadInputError:
      return ToString(R::BadInputError);
  }
  return ToString(R::InternalError);
}

// Posts a single false and changes no sign-in state. An empty callback posts nothing, since
// calling an empty std::function would throw once the queue ran it.
void NullPlayGames::Authenticate(Done done) {
  if (done) Later(queue_, [done] { done(false); });
}
// This and the next three requests take the same kind of callback and need the same outcome, so
// they borrow Authenticate's posted false; no sign-in is attempted.
void NullPlayGames::LoadFriends(Done done) { Authenticate(std::move(done)); }
void NullPlayGames::ReportProgress(const std::string&, double, Done done) { Authenticate(std::move(done)); }
void NullPlayGames::IncrementAchievement(const std::string&, int, Done done) {
  Authenticate(std::move(done));
}
void NullPlayGames::ReportScore(int64_t, const std::string&, Done done) { Authenticate(std::move(done)); }

void NullPlayGames::ShowSelectSavedGameUI(const ChooserOptions&,
                                          std::function<void(SelectStatus, SavedGame)> done) {
  // The default SavedGame has valid set to false, which matches the failed status beside it.
  if (done) Later(queue_, [done] { done(SelectStatus::AuthenticationError, SavedGame{}); });
}
void NullPlayGames::OpenSavedGame(const std::string&, ConflictPolicy,
                                  std::function<void(Status, SavedGame)> done) {
  if (done) Later(queue_, [done] { done(Status::AuthenticationError, SavedGame{}); });
}
void NullPlayGames::ReadSavedGame(const SavedGame&, std::function<void(Status, std::vector<uint8_t>)> done) {
  // The empty braces are a byte vector of size 0, so a reader that ignores the status gets no
  // data.
  if (done) Later(queue_, [done] { done(Status::AuthenticationError, {}); });
}
void NullPlayGames::CommitSavedGame(const SavedGame&, const std::string&, double, std::vector<uint8_t>,
                                    std::function<void(Status, SavedGame)> done) {
  if (done) Later(queue_, [done] { done(Status::AuthenticationError, SavedGame{}); });
}

namespace {
// Builds the arguments for a failed load; text and message carry the same string, and the other
// fields keep their defaults.
AdMobClient::EventArgs NoNetwork(const char* sender) {
  AdMobClient::EventArgs args;
  args.sender = sender;
  args.text = args.message = "no ad network";
  return args;
}

class NullAdMob final : public AdMobClient {
  // Each LoadAd posts one failure holding its own copy of the listener. Destroy clears only the
  // stored one: LoadAd, Destroy, then a queue run still delivers that one event, while LoadAd
  // after Destroy posts nothing.
  class Banner final : public BannerView {
   public:
    Banner(MainThreadQueue& queue, AdListener listener) : queue_(queue), listener_(std::move(listener)) {}
    void LoadAd(const AdRequest&) override {
      if (listener_) Later(queue_, [l = listener_] { l(AdEvent::FailedToLoad, NoNetwork("BannerView")); });
    }
    void Show() override {}
    void Hide() override {}
    void Destroy() override { listener_ = nullptr; }

   private:
    MainThreadQueue& queue_;
    AdListener listener_;
  };
  // Follows the banner's load and destroy rules, and IsLoaded stays false, so code that checks it
  // before showing takes its no-ad branch.
  class Interstitial final : public InterstitialAd {
   public:
    Interstitial(MainThreadQueue& queue, AdListener listener)
        : queue_(queue), listener_(std::move(listener)) {}
    void LoadAd(const AdRequest&) override {
      if (listener_)
        Later(queue_, [l = listener_] { l(AdEvent::FailedToLoad, NoNetwork("InterstitialAd")); });
    }
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override { listener_ = nullptr; }

   private:
    MainThreadQueue& queue_;
    AdListener listener_;
  };
  class Video final : public RewardBasedVideoAd {
   public:
    explicit Video(MainThreadQueue& queue) : queue_(queue) {}
    void AddListener(VideoListener listener) override { listeners_.push_back(std::move(listener)); }
    void LoadAd(const AdRequest&, const std::string&) override {
      // The list is copied when the load is requested. With two listeners registered, both get the
      // event in the order they were added; a third added before the queue runs hears only of
      // later loads.
      Later(queue_, [ls = listeners_] {
        for (const VideoListener& l : ls) l(VideoEvent::FailedToLoad, NoNetwork("RewardBasedVideoAd"));
      });
    }
    bool IsLoaded() const override { return false; }
    void Show() override {}

   private:
    MainThreadQueue& queue_;
    std::vector<VideoListener> listeners_;
  };

 public:
  explicit NullAdMob(MainThreadQueue& queue) : queue_(queue), video_(queue) {}
  std::shared_ptr<BannerView> CreateBannerView(const std::string&, AdSize, AdPosition,
                                               AdListener listener) override {
    return std::make_shared<Banner>(queue_, std::move(listener));
  }
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string&, AdListener listener) override {
    return std::make_shared<Interstitial>(queue_, std::move(listener));
  }
  // The video ad is a member, so the reference is valid only as long as this client, and each call
  // returns the same object with the same listeners.
  RewardBasedVideoAd& RewardBasedVideo() override { return video_; }

 private:
  MainThreadQueue& queue_;
  Video video_;
};

class NullAudienceNetwork final : public AudienceNetworkClient {
  // Both kinds fail every load and show nothing.
  class Ad final : public AdView, public InterstitialAd {
   public:
    Ad(MainThreadQueue& queue, Callbacks callbacks) : queue_(queue), callbacks_(std::move(callbacks)) {}
    void LoadAd() override {
      // Only the failure callback is copied into the posted work; the other callbacks are not
      // called here. After Dispose it is empty, so a further load posts nothing.
      if (callbacks_.didFailWithError)
        Later(queue_, [f = callbacks_.didFailWithError] { f("no ad network"); });
    }
    void Show(double) override {}
    void Show() override {}
    bool IsValid() const override { return false; }
    void Dispose() override { callbacks_ = {}; }

   private:
    MainThreadQueue& queue_;
    Callbacks callbacks_;
  };

 public:
  explicit NullAudienceNetwork(MainThreadQueue& queue) : queue_(queue) {}
  std::shared_ptr<AdView> CreateAdView(const std::string&, Callbacks callbacks) override {
    // The single Ad class derives from both interfaces, so the shared pointer converts to
    // whichever one the caller asked for.
    return std::make_shared<Ad>(queue_, std::move(callbacks));
  }
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string&, Callbacks callbacks) override {
    return std::make_shared<Ad>(queue_, std::move(callbacks));
  }

 private:
  MainThreadQueue& queue_;
};

class NullAdColony final : public AdColonyClient {
 public:
  explicit NullAdColony(MainThreadQueue& queue) : queue_(queue) {}
  void SetEvents(Events events) override { events_ = std::move(events); }
  void Configure(const std::string&, const AppOptions&, const std::vector<std::string>&) override {
    // Completion is reported with an empty argument whatever zones were passed in. SetEvents has
    // to come first, because the callback is looked up now and not when the queue runs.
    if (events_.onConfigurationCompleted) Later(queue_, [f = events_.onConfigurationCompleted] { f({}); });
  }
  void RequestInterstitialAd(const std::string& zoneId, const AdOptions&) override {
    // The zone id is copied because the caller's string may be gone when the queue runs. A request
    // for "a" fails with "a", so the caller can match the failure to its zone, and Configure need
    // not have been called.
    if (events_.onRequestInterstitialFailed)
      Later(queue_, [f = events_.onRequestInterstitialFailed, zoneId] { f(zoneId); });
  }
  void ShowAd(const Ad&) override {}

 private:
  MainThreadQueue& queue_;
  Events events_;
};

// Listeners are dropped and requests ignored, so it needs no queue, and a caller must not wait for
// an answer before going on.
class NullSheetConnector final : public SheetConnector {
 public:
  void AddListener(Listener) override {}
  void GetObjects(const std::string&, const std::string&, const std::string&) override {}
  void GetTable(const std::string&) override {}
};

class NullGeoIp final : public GeoIpService {
 public:
  explicit NullGeoIp(MainThreadQueue& queue) : queue_(queue) {}
  void Get(Done done) override {
    // Status 0 goes with the non-empty error, as no HTTP answer came back, and -1 says there is no
    // Retry-After.
    if (done) Later(queue_, [done] { done(Answer{"no network", 0, "", -1}); });
  }

 private:
  MainThreadQueue& queue_;
};
}  // namespace

// The null classes are local to this source, so outside code gets them through these factories and
// owns the result through the interface.
std::unique_ptr<AdMobClient> MakeNullAdMob(MainThreadQueue& queue) {
  return std::make_unique<NullAdMob>(queue);
}
std::unique_ptr<AudienceNetworkClient> MakeNullAudienceNetwork(MainThreadQueue& queue) {
  return std::make_unique<NullAudienceNetwork>(queue);
}
std::unique_ptr<AdColonyClient> MakeNullAdColony(MainThreadQueue& queue) {
  return std::make_unique<NullAdColony>(queue);
}
std::unique_ptr<SheetConnector> MakeNullSheetConnector() { return std::make_unique<NullSheetConnector>(); }
std::unique_ptr<GeoIpService> MakeNullGeoIp(MainThreadQueue& queue) {
  return std::make_unique<NullGeoIp>(queue);
}

// Fills all three networks from the start, so callers can use the pointers without a null check
// until one is replaced or moved from.
AdNetworks::AdNetworks(MainThreadQueue& queue)
    : admob(MakeNullAdMob(queue)),
      audienceNetwork(MakeNullAudienceNetwork(queue)),
      adColony(MakeNullAdColony(queue)) {}

}  // namespace rebound
