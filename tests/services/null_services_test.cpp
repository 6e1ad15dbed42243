// The do-nothing backends the context starts with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Session.h"

namespace rebound {
namespace {

using NullServicesTest = testing::EngineTest;

// The callbacks append to one list, so the final comparison checks the order of delivery as well
// as the outcomes: they arrive in the order the requests were made.
TEST_F(NullServicesTest, EveryRequestFailsLaterOnTheMainThreadAndNeverInsideTheCall) {
  std::vector<std::string> results;
  ctx.services.playGames->Authenticate(
      [&](bool ok) { results.push_back(ok ? "signed in" : "sign-in failed"); });
  ctx.services.playGames->ReportScore(10, "board",
                                      [&](bool ok) { results.push_back(ok ? "posted" : "not posted"); });
  ctx.services.playGames->OpenSavedGame(
      "save", PlayGamesClient::ConflictPolicy::LongestPlaytime,
      [&](PlayGamesClient::Status s, const PlayGamesClient::SavedGame&) {
        results.push_back(s == PlayGamesClient::Status::Success ? "opened" : "not opened");
      });
  auto banner = ctx.services.ads.admob->CreateBannerView(
      "unit", AdMobClient::AdSize::SmartBanner, AdMobClient::AdPosition::Bottom,
      [&](AdMobClient::AdEvent e, const AdMobClient::EventArgs& a) {
        results.push_back(e == AdMobClient::AdEvent::FailedToLoad ? "ad failed: " + a.message : "ad event");
      });
  // Creating and loading the banner add one entry between them, the failed load with its message.
  banner->LoadAd({});
  ctx.services.geoIp->Get([&](const GeoIpService::Answer& a) { results.push_back("geo-IP: " + a.error); });
  // Checked before any frame runs: a backend that called back from inside a request would already
  // have filled the list.
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(ctx.services.playGames->isAuthenticated());
  // A single frame is enough to deliver all five failures.
  engine.Frame();
  EXPECT_EQ(results, (std::vector<std::string>{"sign-in failed", "not posted", "not opened",
                                               "ad failed: no ad network", "geo-IP: no network"}));
}

}  // namespace
}  // namespace rebound
