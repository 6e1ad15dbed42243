// The built game headless against servers that fail or answer late: the same seed gives the same
// trace byte for byte, whatever the network took, since answers land by game time in headless runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/DevServer.h"
#include "support/ReadAll.h"
#include "support/RefusedPort.h"
#include "support/TempFolder.h"
#include "tests/app/AppProcess.h"

namespace rebound::testing {
namespace {

class HeadlessNetworkTest : public ::testing::Test {
 protected:
  // A headless run of 15 s (the boot scene and the title) with both services at `base`.
  std::string Trace(const std::string& name, const std::string& base) {
    const std::string trace = (scratch.path() / (name + ".trace")).string();
    const AppResult r = RunApp({"--headless", "--seconds", "15", "--seed", "5", "--data-dir",
                                (scratch.path() / ("data-" + name)).string(), "--trace", trace, "--set",
                                "network.reachability=online", "--set", "ads.geoIpUrl=" + base + "/geoip",
                                "--set", "ads.sheetUrl=" + base + "/sheet"},
                               config.string(), scratch.string());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = ReadAll(trace);
    EXPECT_NE(text.find("\"event\":\"scene\""), std::string::npos) << name << ": no trace";
    // The run did ask the network: the chain's lookup and its end are in the trace.
    EXPECT_NE(text.find("\"event\":\"geoip\""), std::string::npos) << name << ": no geo-IP lookup";
    EXPECT_NE(text.find("\"event\":\"adconfig\""), std::string::npos) << name << ": the chain never ended";
    return text;
  }

  TempFolder scratch{"rebound-headless-network"};
  TempFolder config{"rebound-headless-network-config"};
};

TEST_F(HeadlessNetworkTest, TwoRunsAgainstARefusedPortGiveTheSameTrace) {
  const RefusedPort refused;
  const std::string first = Trace("first", refused.Url());
  EXPECT_TRUE(first == Trace("second", refused.Url())) << "two runs of one seed differ";
}

TEST_F(HeadlessNetworkTest, AServerAnsweringAtOnceOrLateGivesTheSameTrace) {
  const DevServer quick;
  const DevServer late({"--fault", "geo:slow", "--fault", "sheet:slow", "--delay", "0.3"});
  const std::string quickTrace = Trace("quick", quick.Url(""));
  EXPECT_NE(quickTrace.find("\"country\":\"KR\""), std::string::npos) << "the tables were not read";
  EXPECT_TRUE(quickTrace == Trace("late", late.Url(""))) << "the trace depends on how long the server took";
}

}  // namespace
}  // namespace rebound::testing
