// The game on the title screen with test doubles of the three ad networks installed before it
// starts, so the first entry to the title screen has already asked the AdMob double for a banner.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/ads/TotalAdsManager.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/data/DataManager.h"
#include "game/ui/UIManager.h"
#include "support/AdNetworksDouble.h"
#include "support/GameFixture.h"
#include "support/NamedCase.h"

namespace game::testing {

inline void InstallAdDoubles(rebound::Context& ctx) {
  ctx.services.ads.admob = std::make_unique<rebound::AdMobDouble>();
  ctx.services.ads.audienceNetwork = std::make_unique<rebound::AudienceNetworkDouble>();
  ctx.services.ads.adColony = std::make_unique<rebound::AdColonyDouble>();
}

using rebound::testing::CaseName;
using rebound::testing::NamedCase;

class AdsTest : public GameTest {
 public:
  AdsTest() : GameTest(1234, [this](const std::string&) { InstallAdDoubles(ctx); }) {}

  rebound::AdMobDouble& admob() { return static_cast<rebound::AdMobDouble&>(*ctx.services.ads.admob); }
  rebound::AudienceNetworkDouble& audience() {
    return static_cast<rebound::AudienceNetworkDouble&>(*ctx.services.ads.audienceNetwork);
  }
  rebound::AdColonyDouble& adcolony() {
    return static_cast<rebound::AdColonyDouble&>(*ctx.services.ads.adColony);
  }
  TotalAdsManager& ads() { return TotalAdsManager::Instance(); }
  DataManager& data() { return *DataManager::Instance(); }

  bool Covered() { return LoadingScreenManager::Instance()->IsCovering(); }
  // The alert popup's text while it is up, else empty.
  std::string Alert() {
    UIManager* ui = UIManager::Instance();
    return ui->popup_alert()->activeInHierarchy() ? ui->label_popup_Alert_desc()->text : std::string();
  }
  // How many `ad` trace lines say exactly this.
  int AdTrace(const std::string& kind, const std::string& network, const std::string& what) const {
    return TraceCount("\"event\":\"ad\",\"kind\":\"" + kind + "\",\"network\":\"" + network +
                      "\",\"what\":\"" + what + "\"");
  }
  int Toasts(const std::string& text) const {
    return TraceCount("\"event\":\"toast\",\"text\":\"" + text + "\"");
  }

  // The remote ad configuration as the configuration chain leaves it: the tier and one kind's
  // network list.
  template <class Record>
  void Configure(int tier, std::vector<Record> DataManager::*list, std::vector<Record> records) {
    data().IsAdsDataLoadComplete = true;
    data().CurrentAdsTearNumber = tier;
    data().*list = std::move(records);
    ads().Initialize();
  }
  // The interstitial list built so that every draw picks `network` ("GA" or "FA").
  void DrawInterstitialsFrom(const char* network) {
    Configure(1, &DataManager::PanelAdsDataList, {{network, 100}});
    ads().SetInterstitialPercent();
  }
  // Puts the next draw of the game's random source at `a` in [1, 100], drawing the values before it.
  void NextDrawIs(int a) {
    for (;;) {
      rebound::Random probe = ctx.random;
      if (probe.Range(1, 101) == a) return;
      ctx.random.Range(1, 101);
    }
  }
};

}  // namespace game::testing
