/*
 * Checks that desktop analytics calls end up as lines of JSON in a file and that the file stays
 * bounded. The fixture gives each test a temporary path; two clients opened on that same path
 * append to it in call order, and the tests parse the result back line by line. One test follows
 * rotation into a second file, one uses a path that cannot be opened, and the last exercises the
 * ordered parameter map without touching a file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/services/desktop/DesktopAnalytics.h"
#include "support/ReadAll.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {
namespace fs = std::filesystem;

class AnalyticsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { path = (dir / std::string(kAnalyticsFileName)).string(); }
  std::vector<nlohmann::ordered_json> Lines(const std::string& p) const {
    std::ifstream in(p);
    std::vector<nlohmann::ordered_json> out;
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
  }
  // Declared before dir because members are built in declaration order and dir takes its value
  // from temp.
  testing::TempFolder temp{"rebound-analytics"};
  fs::path dir = temp.path();
  std::string path;
};

TEST_F(AnalyticsFileTest, EachCallIsOneJsonLineInOrderWithItsMapOrdered) {
  DesktopEngineAnalytics engine(path);
  DesktopFlurryClient flurry(path);
  AnalyticsMap m;
  m.Set("DEVICE_ID", std::string("English-LinuxPlayer-1-2-3"));
  m.Set("CURRENT_PLAY_TIME", 59);
  // An empty value is kept as a key with a JSON null, not dropped, while AnalyticsValueText turns
  // the same value into an empty string.
  m.Set("MISSING", {});
  engine.CustomEvent("LogOut", m);
  flurry.LogEvent("LogOut", {{"DEVICE_ID", "English-LinuxPlayer-1-2-3"}, {"CURRENT_PLAY_TIME", "59"}});
  flurry.Start({"ABCDEFGHIJ0123456789", true, true, FlurryClient::LogLevel::Verbose});

  const auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["service"], "analytics");
  EXPECT_EQ(lines[0]["event"], "LogOut");
  EXPECT_EQ(lines[0]["params"].dump(),
            R"({"DEVICE_ID":"English-LinuxPlayer-1-2-3","CURRENT_PLAY_TIME":59,"MISSING":null})");
  EXPECT_EQ(lines[1]["service"], "flurry");
  EXPECT_EQ(lines[1]["params"]["CURRENT_PLAY_TIME"], "59");
  EXPECT_EQ(lines[2]["call"], "start");
  EXPECT_EQ(lines[2]["logLevel"], "verbose");
  EXPECT_EQ(lines[0]["time"].get<std::string>().size(), 19u);  // yyyy-MM-dd HH:mm:ss
  // The API key is a secret: never written.
  EXPECT_EQ(testing::ReadAll(path).find("ABCDEFGHIJ0123456789"), std::string::npos);
}

TEST_F(AnalyticsFileTest, RotatesWhenTheNextLineWouldPassTheBound) {
  DesktopEngineAnalytics engine(path, 400);
  for (int i = 0; i < 20; ++i) engine.SetUserId("user-" + std::to_string(i));
  EXPECT_LE(fs::file_size(path), 400u);
  EXPECT_LE(fs::file_size(path + ".1"), 400u);
  EXPECT_FALSE(fs::exists(path + ".2"));
  const auto current = Lines(path), older = Lines(path + ".1");
  ASSERT_FALSE(current.empty());
  EXPECT_EQ(current.back()["userId"], "user-19");
  // Nothing lost between the two files' seams: the older file ends right before the current.
  const int firstCurrent = std::stoi(current.front()["userId"].get<std::string>().substr(5));
  EXPECT_EQ(older.back()["userId"], "user-" + std::to_string(firstCurrent - 1));
}

TEST_F(AnalyticsFileTest, AnUnwritableFolderIsRememberedNotThrown) {
  DesktopFlurryClient flurry((dir / "no-such-folder" / "a.jsonl").string());
  EXPECT_NO_THROW(flurry.SetAge(24));
  EXPECT_NE(flurry.LastError().find("cannot open"), std::string::npos);
}

TEST(AnalyticsMap, KeepsOrderAndUniqueKeys) {
  AnalyticsMap m;
  m.Set("b", 1);
  m.Set("a", std::string("x"));
  // Setting an existing key replaces its value in place: "b" keeps its first position, now holding
  // 2, and the size stays 2.
  m.Set("b", 2);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m.begin()->first, "b");
  EXPECT_EQ(AnalyticsValueText(*m.Find("b")), "2");
  EXPECT_EQ(AnalyticsValueText(AnalyticsValue{}), "");
  EXPECT_EQ(AnalyticsValueText(AnalyticsValue{-7}), "-7");
  EXPECT_EQ(m.Find("c"), nullptr);
}

}  // namespace
}  // namespace rebound
