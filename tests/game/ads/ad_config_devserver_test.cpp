// The whole remote ad configuration chain against the real development server on loopback,
// through the HTTP connector and geo-IP backends, with each of the server's faults on either
// endpoint: what the chain ends with (the adconfig trace, the tier), and that the boot opens the
// title within its limit whatever the server does. Frames are paced in wall time
// (Session::WaitFor in support/Session.h), so the server's delays and hangs meet the game's own time-outs.
#include <memory>

#include "engine/services/net/HttpGeoIp.h"
#include "engine/services/net/HttpSheetConnector.h"
#include "game/data/DataManager.h"
#include "support/DevServer.h"
#include "support/GameFixture.h"
#include "support/NamedCase.h"
#include "support/PlayerFiles.h"

namespace game::testing {
namespace {

constexpr const char* kPassword = "devserver-test-pw";
// Seconds of wall time; the slow server's delay stays below it, and a hanging lookup outlasts
// the boot by far (frames run several times faster than wall time).
constexpr double kGeoTransportTimeout = 8;
constexpr const char* kConfigured =
    R"("event":"adconfig","tier":1,"country":"DE",)"
    R"("video":[{"type":"FA","percent":70},{"type":"GA","percent":30}],)"
    R"("interstitial":[{"type":"GA","percent":70},{"type":"FA","percent":30}],)"
    R"("banner":[{"type":"GA","percent":50},{"type":"FA","percent":50}]})";
constexpr const char* kSavedTierKept = R"("event":"adconfig","tier":2,"country":"KR",)";

struct ServerCase {
  const char* name;
  std::vector<std::string> faults;  // the server's arguments beyond the tables, password and country
  const char* geoResult;            // one attempt's result in the trace
  const char* ending;               // the adconfig line the chain ends with, or null: none by the title
  bool waitsOutTheBoot;             // no completion flag before the boot's 10 s limit
};
// In test names and failures the case's name, not its bytes.
void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

class Server {
 protected:
  explicit Server(const ServerCase& c) : server(Args(c)) {}
  static std::vector<std::string> Args(const ServerCase& c) {
    // The sample tables the built server finds beside itself.
    std::vector<std::string> args{"--password", kPassword, "--country", "DE", "--retry-after", "1"};
    args.insert(args.end(), c.faults.begin(), c.faults.end());
    return args;
  }
  rebound::testing::DevServer server;
};

class ChainAgainstTheDevServer : public ::testing::WithParamInterface<ServerCase>,
                                 protected Server,
                                 public GameTest {
 protected:
  // A player configured before (tier 2 in KR) whose configuration has never been handled.
  ChainAgainstTheDevServer()
      : Server(GetParam()),
        GameTest(
            7,
            [this](const std::string& dir) {
              WriteSave(dir, ConfiguredBefore(false));
              ctx.device.reachabilityMode = rebound::Device::ReachabilityMode::Online;
              ctx.settings.Set("ads.geoIpUrl", server.Url("/geoip"));
              ctx.settings.Set("ads.sheetUrl", server.Url("/sheet"));
              ctx.settings.Set("ads.sheetPassword", kPassword);
              ctx.settings.Set("ads.sheetTimeout", "1");
              InstallPlayGamesDouble(ctx).hold = true;
              ctx.services.sheets = std::make_unique<rebound::HttpSheetConnector>(ctx);
              ctx.services.geoIp = std::make_unique<rebound::HttpGeoIp>(ctx, kGeoTransportTimeout);
            },
            FirstScene::Boot) {}

  DataManager& data() { return *DataManager::Instance(); }
};

TEST_P(ChainAgainstTheDevServer, EndsAsTheServerAnswersAndTheTitleOpensOnTime) {
  const ServerCase& c = GetParam();
  ASSERT_TRUE(WaitFor([&] { return ctx.activeScene() == "Main"; }));
  const double waited = TimeOf(R"("event":"scene","name":"Main")") - TimeOf(R"("text":"DATA LOADING...")");
  EXPECT_GE(waited, 4.95) << "the boot screen's minimum";
  EXPECT_LE(waited, 10.05) << "the boot's limit";
  if (c.waitsOutTheBoot) {
    EXPECT_GE(waited, 9.95);
  }
  if (c.ending) {
    ASSERT_TRUE(WaitFor([&] { return TraceHas(c.ending); })) << trace.str() << server.Log();
    EXPECT_TRUE(data().IsAdsDataLoadComplete);
    EXPECT_TRUE(data().FirstAdsDataLoadComplete);
  } else {
    EXPECT_EQ(Count("adconfig"), 0) << trace.str();
    EXPECT_FALSE(data().IsAdsDataLoadComplete);
    EXPECT_EQ(data().CurrentAdsTearNumber, 2) << "the saved tier stays";
  }
  EXPECT_TRUE(WaitFor([&] { return TraceHas(std::string(R"("result":")") + c.geoResult + "\""); }))
      << trace.str();
  EXPECT_EQ(TraceHas(kConfigured), data().CountryCode == "DE");
  EXPECT_EQ(server.Log().find(kPassword), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ChainAgainstTheDevServer,
    ::testing::Values(
        ServerCase{"Answers", {}, "success", kConfigured, false},
        ServerCase{"GeoSlow", {"--fault", "geo:slow", "--delay", "3.5"}, "success", kConfigured, false},
        ServerCase{"GeoGarbageThenAnswers",
                   {"--fault", "geo:garbage", "--fault", "geo:ok"},
                   "unreadable",
                   kConfigured,
                   false},
        ServerCase{"GeoEmpty", {"--fault", "geo:empty"}, "empty", kSavedTierKept, false},
        ServerCase{"GeoStatusThenAnswers",
                   {"--fault", "geo:status", "--fault", "geo:ok"},
                   "status",
                   kConfigured,
                   false},
        ServerCase{
            "Geo429ThenAnswers", {"--fault", "geo:429", "--fault", "geo:ok"}, "429", kConfigured, false},
        ServerCase{"GeoHangs", {"--fault", "geo:hang"}, "timeout", nullptr, true},
        ServerCase{"GeoResets", {"--fault", "geo:reset"}, "error", kSavedTierKept, false},
        ServerCase{"SheetSlow", {"--fault", "sheet:slow", "--delay", "0.3"}, "success", kConfigured, false},
        ServerCase{"SheetGarbage", {"--fault", "sheet:garbage"}, "success", nullptr, true},
        ServerCase{"SheetEmpty", {"--fault", "sheet:empty"}, "success", nullptr, true},
        ServerCase{"SheetStatus", {"--fault", "sheet:status"}, "success", nullptr, true},
        ServerCase{"Sheet429", {"--fault", "sheet:429"}, "success", nullptr, true},
        ServerCase{"SheetHangs", {"--fault", "sheet:hang"}, "success", nullptr, true},
        ServerCase{"SheetResets", {"--fault", "sheet:reset"}, "success", nullptr, true}),
    rebound::testing::CaseName());

}  // namespace
}  // namespace game::testing
