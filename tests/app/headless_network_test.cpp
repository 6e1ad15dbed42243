// The built game headless against servers that fail or answer late: the same seed gives the same
// trace byte for byte, whatever the network took, since answers land by game time in headless runs.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/DevServer.h"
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
    std::ifstream in(trace, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find("\"event\":\"scene\""), std::string::npos) << name << ": no trace";
    return ss.str();
  }

  TempFolder scratch{"rebound-headless-network"};
  TempFolder config{"rebound-headless-network-config"};
};

TEST_F(HeadlessNetworkTest, TwoRunsAgainstARefusedPortGiveTheSameTrace) {
  // Bound but not listening: every connection to it is refused.
  const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  const std::string first = Trace("first", refused);
  EXPECT_TRUE(first == Trace("second", refused)) << "two runs of one seed differ";
  ::close(closed);
}

TEST_F(HeadlessNetworkTest, AServerAnsweringAtOnceOrLateGivesTheSameTrace) {
  const DevServer quick;
  const DevServer late({"--fault", "geo:slow", "--fault", "sheet:slow", "--delay", "0.3"});
  EXPECT_TRUE(Trace("quick", quick.Url("")) == Trace("late", late.Url("")))
      << "the trace depends on how long the server took";
}

}  // namespace
}  // namespace rebound::testing
