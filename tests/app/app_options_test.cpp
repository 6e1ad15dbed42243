// The command line's data folder option.
#include <gtest/gtest.h>

#include "app/AppOptions.h"

namespace rebound::app {
namespace {

TEST(AppOptions, DataDirMustNameAFolder) {
  EXPECT_EQ(ParseOptions({"--headless", "--data-dir", "/tmp/rebound-x"}).dataDir, "/tmp/rebound-x");
  EXPECT_EQ(ParseOptions({"--headless"}).dataDir, "");  // not given: the default folder
  struct Case {
    std::vector<std::string> args;
    const char* wants;
  } cases[] = {
      {{"--data-dir", ""}, "--data-dir needs a folder"},
      {{"--headless", "--data-dir", "", "--frames", "1"}, "--data-dir needs a folder"},
      {{"--data-dir"}, "--data-dir needs a value"},
  };
  for (const auto& c : cases) {
    try {
      ParseOptions(c.args);
      ADD_FAILURE() << "accepted " << testing::PrintToString(c.args);
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.wants), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace rebound::app
