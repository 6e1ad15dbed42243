// An ad network as a client interface: a banner view, interstitials and rewarded videos, each
// loaded, then shown, with the network's events reported back. One client per network (AdMob,
// Audience Network, AdColony); the mediation layer decides which one serves a request.
//
// Events arrive on the main thread (a backend whose SDK raises them on its own thread posts them
// through the context's MainThreadQueue), never from inside the call that caused them.
//
// NullAdNetwork, the default in every context, implements none of it: every load fails with
// "no ad network", nothing is ever shown or rewarded. It never throws.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace rebound {

class MainThreadQueue;

class AdNetworkClient {
 public:
  enum class Kind { Banner, Interstitial, RewardedVideo };
  enum class Event { Loaded, FailedToLoad, Opened, Closed, Rewarded };
  // `kind`, what happened and, for a failure, the network's message.
  using Listener = std::function<void(Kind kind, Event event, const std::string& message)>;

  virtual ~AdNetworkClient() = default;
  virtual void Initialize(const std::string& appId) = 0;
  virtual void SetListener(Listener listener) = 0;
  virtual void Load(Kind kind, const std::string& placementId) = 0;
  virtual bool IsLoaded(Kind kind) const = 0;
  virtual void Show(Kind kind) = 0;
  virtual void Hide(Kind kind) = 0;  // banners only; others close themselves
};

class NullAdNetwork final : public AdNetworkClient {
 public:
  explicit NullAdNetwork(MainThreadQueue& queue) : queue_(queue) {}
  void Initialize(const std::string&) override {}
  void SetListener(Listener listener) override { listener_ = std::move(listener); }
  void Load(Kind kind, const std::string&) override;
  bool IsLoaded(Kind) const override { return false; }
  void Show(Kind) override {}
  void Hide(Kind) override {}

 private:
  MainThreadQueue& queue_;
  Listener listener_;
};

// The context's ad networks, each a NullAdNetwork until the app or a test installs another.
struct AdNetworks {
  explicit AdNetworks(MainThreadQueue& queue)
      : admob(std::make_unique<NullAdNetwork>(queue)),
        audienceNetwork(std::make_unique<NullAdNetwork>(queue)),
        adColony(std::make_unique<NullAdNetwork>(queue)) {}
  std::unique_ptr<AdNetworkClient> admob;
  std::unique_ptr<AdNetworkClient> audienceNetwork;
  std::unique_ptr<AdNetworkClient> adColony;
};

}  // namespace rebound
