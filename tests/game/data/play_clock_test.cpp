// The play clock and records through DataManager on the fixed 60 fps clock, with a frozen wall clock.
#include <cstdlib>
#include <ctime>

#include "tests/game/data/DataFixture.h"

namespace game::testing {
namespace {

using rebound::AnalyticsMap;
using rebound::AnalyticsValue;
using Mode = rebound::Device::ReachabilityMode;

// Checks levels, time texts, login and logout records, the network check and quitting against
// clocks the tests control. Each PlayClockTest boots a DataManager in a fixed UTC+9 zone and takes
// wall time from `now`, while Frames(n) advances game time by n/60 s before scaling, so the two
// clocks move independently. Tests set fields of dm(), call a method or run frames, then look at
// EventData_LogIn or EventData_LogOut through Keys and Text, at the save file or at the quit flag.
// The last test calls the rounding and hex helpers directly and needs no boot.
std::vector<std::string> Keys(const AnalyticsMap& m) {
  std::vector<std::string> k;
  for (const auto& e : m) k.push_back(e.first);
  return k;
}
// Gives an absent key its own text, so a record lacking TIME_LOGOUT cannot pass for one that holds
// it empty.
std::string Text(const AnalyticsMap& m, const char* key) {
  const AnalyticsValue* v = m.Find(key);
  return v ? rebound::AnalyticsValueText(*v) : "<missing>";
}

class PlayClockTest : public DataTest {
 protected:
  void SetUp() override {
    setenv("TZ", "KST-9", 1);  // a fixed zone (POSIX rule, no tzdata needed): UTC+9 all year
    // The C library may go on using the zone it read earlier; tzset makes it take up the new TZ
    // before Boot runs.
    tzset();
    Boot();
    // The lambda reads the member at each call, so a test that assigns `now` moves the wall clock
    // at once, without running frames.
    dm().wallClock = [this] { return now; };
  }
  void SetReachable(bool on) { ctx->device.reachabilityMode = on ? Mode::Online : Mode::Offline; }
  // 2023-11-14 22:13:20 UTC, a whole second: time stamp arithmetic stays exact.
  WallClock::time_point now = WallClock::from_time_t(1700000000);
};

TEST_F(PlayClockTest, PlayerLevelsAtTheirBounds) {
  // Both sides of each bound: 9 runs are still level 1 and 10 give level 2. The last bound is
  // 1000, after which the level stays at 5.
  const std::pair<int, int> cases[] = {{0, 1},   {9, 1},   {10, 2},  {49, 2},   {50, 3},
                                       {299, 3}, {300, 4}, {999, 4}, {1000, 5}, {INT32_MAX, 5}};
  for (auto [runs, level] : cases) {
    dm().TotalGamePlayCnt = runs;
    EXPECT_EQ(dm().GetLevel(), level) << runs;
  }
}

TEST_F(PlayClockTest, DayCountsRoundHalvesToEvenAndSaturate) {
  // In days, 12 h is 0.5 and goes to 0, 36 h is 1.5 and goes to 2, 60 h is 2.5 and goes back to 2,
  // 84 h is 3.5 and goes to 4. Negative hours put the logout in the future, and -0.5 must print as
  // 0 without a sign.
  const std::pair<double, const char*> cases[] = {{12, "0"},   {36, "2"},  {60, "2"},  {84, "4"},
                                                  {35.9, "1"}, {-12, "0"}, {-36, "-2"}};
  for (auto [hours, days] : cases) {
    dm().LastLogOutTimeStamp = dm().GetTimeStamp() - hours * 3600;
    EXPECT_EQ(dm().LoginIntervalToDay(), days) << hours << " h";
  }
  // That is 47482 days, past the 16-bit maximum of 32767.
  now = WallClock::from_time_t(4102444800);  // 2100-01-01: 130 years after a 1970 logout
  // A stamp of 1 and not 0, because 0 stands for no logout and gives 0 days, as checked below.
  dm().LastLogOutTimeStamp = 1;
  EXPECT_EQ(dm().LoginIntervalToDay(), "32767");
  dm().LastLogOutTimeStamp = dm().GetTimeStamp() + 24.0 * 365 * 100 * 3600;  // a clock set far back
  EXPECT_EQ(dm().LoginIntervalToDay(), "-32768");
  dm().LastLogOutTimeStamp = 0;
  EXPECT_EQ(dm().LoginIntervalToDay(), "0");
  // Negative stamps count as no logout too; taken as a real time, -5 would give 32767 here.
  dm().LastLogOutTimeStamp = -5;
  EXPECT_EQ(dm().LoginIntervalToDay(), "0");
}

TEST_F(PlayClockTest, TimeStampsAndTimeTexts) {
  EXPECT_EQ(dm().GetTimeStamp(), 1700000000.0);  // the zone's offset is the same as in 1970
  EXPECT_EQ(dm().GetIntervalTimeStamp(1699999000.0), 1000.0);
  EXPECT_EQ(DataManager::UnixTimeStampToDateTime(0).ToText(), "1970-01-01 09:00:00");
  // Rounding to milliseconds has to carry into the seconds: the result is second 2 with 0 ms, not
  // second 1 with 1000 ms.
  EXPECT_EQ(DataManager::UnixTimeStampToDateTime(1.9996).millisecond, 0);  // rounds up to 2.000 s
  EXPECT_EQ(DataManager::UnixTimeStampToDateTime(1.9996).second, 2);
  EXPECT_EQ(DataManager::UnixTimeStampToDateTime(1700000000).ToText(), "2023-11-15 07:13:20");
  // Clamped in local time, so the zone's +9 h cannot carry the text into a five-digit year.
  EXPECT_EQ(DataManager::UnixTimeStampToDateTime(1e300).ToText(), "9999-12-31 23:59:59");
  // The last second of 9999 in UTC; nine hours more would be 10000-01-01 08:59:59.
  EXPECT_EQ(DataManager::UnixTimeStampToDateTime(253402300799.0).ToText(), "9999-12-31 23:59:59");
  EXPECT_EQ(DataManager::UnixTimeStampToDateTime(-1e300).ToText(), "0001-01-01 00:00:00");
  EXPECT_EQ(ToLocalDateTime(now).ToText(), "2023-11-15 07:13:20");
}

TEST_F(PlayClockTest, LoginRecordWithoutALastLogout) {
  dm().SetUserId("player");
  dm().CountryCode = "KR";
  dm().EventLog_Login();
  ASSERT_TRUE(dm().EventData_LogIn);
  const AnalyticsMap& m = *dm().EventData_LogIn;
  // Comparing whole vectors pins the order of the keys as well as their names.
  EXPECT_EQ(Keys(m), (std::vector<std::string>{"DEVICE_ID", "USER_ID", "COUNTRY", "TIME_LOGOUT", "TIME_LOGIN",
                                               "DATE_INTERVAL", "LOGTIME"}));
  EXPECT_EQ(Text(m, "DEVICE_ID"), dm().DeviceID);
  EXPECT_EQ(Text(m, "USER_ID"), "player");
  EXPECT_EQ(Text(m, "COUNTRY"), "KR");
  EXPECT_EQ(Text(m, "TIME_LOGOUT"), "");
  EXPECT_EQ(Text(m, "DATE_INTERVAL"), "0");
  EXPECT_EQ(Text(m, "TIME_LOGIN"), "2023-11-15 07:13:20");
  EXPECT_EQ(Text(m, "LOGTIME"), "2023-11-15 07:13:20");

  // 36 h before 07:13:20 on the 15th is 19:13:20 on the 13th; those 1.5 days round to the even 2.
  dm().LastLogOutTimeStamp = 1700000000.0 - 36 * 3600;
  dm().EventLog_Login();
  EXPECT_EQ(Text(*dm().EventData_LogIn, "TIME_LOGOUT"), "2023-11-13 19:13:20");
  EXPECT_EQ(Text(*dm().EventData_LogIn, "DATE_INTERVAL"), "2");
}

TEST_F(PlayClockTest, LogoutRecordCutsThePlayTime) {
  dm().TotalGamePlayCnt = 50;
  dm().CurrentGamePlayCnt = 4;
  // The record must show this 321 as it stands: the running 59.9 s is not added to the total.
  dm().TotalPlayTime = 321;
  dm().SetCurrentPlayTime(59.9);
  dm().EventLog_LogOut();
  const AnalyticsMap& m = *dm().EventData_LogOut;
  EXPECT_EQ(Keys(m),
            (std::vector<std::string>{"DEVICE_ID", "USER_ID", "CURRENT_PLAY_TIME", "TOTAL_PLAY_TIME",
                                      "CURRENT_PLAY_CNT", "TOTAL_PLAY_CNT", "PLAYER_LEVEL", "LOGTIME"}));
  EXPECT_EQ(*m.Find("CURRENT_PLAY_TIME"), AnalyticsValue{59});
  EXPECT_EQ(*m.Find("TOTAL_PLAY_TIME"), AnalyticsValue{321});
  EXPECT_EQ(*m.Find("CURRENT_PLAY_CNT"), AnalyticsValue{4});
  EXPECT_EQ(*m.Find("TOTAL_PLAY_CNT"), AnalyticsValue{50});
  EXPECT_EQ(*m.Find("PLAYER_LEVEL"), AnalyticsValue{3});
  EXPECT_EQ(Text(m, "LOGTIME"), "2023-11-15 07:13:20");
}

TEST_F(PlayClockTest, TheClockAddsScaledFrameTime) {
  Frames(60);
  EXPECT_NEAR(dm().CurrentPlayTime(), 1.0, 1e-4);
  ctx->time.timeScale = 0.5f;
  Frames(60);
  EXPECT_NEAR(dm().CurrentPlayTime(), 1.5, 1e-4);
}

TEST_F(PlayClockTest, The1800SecondLogoutRecordOnlineIsBuiltOncePerProcess) {
  // Starts one and a half frames short: 1799.975 s, then 1799.992 after one frame and 1800.008
  // after two. The half frame of margin keeps rounding in the summed frame times from moving the
  // crossing.
  dm().SetCurrentPlayTime(1800.0 - 1.5 / 60);
  Frames(1);
  EXPECT_FALSE(dm().EventData_LogOut);  // 1799.99 s: not yet
  Frames(1);
  ASSERT_TRUE(dm().EventData_LogOut);
  EXPECT_EQ(*dm().EventData_LogOut->Find("CURRENT_PLAY_TIME"), AnalyticsValue{1800});
  // Cleared so that a second build would show up as a record again.
  dm().EventData_LogOut.reset();
  Frames(60 * 30);  // across several holds
  EXPECT_FALSE(dm().EventData_LogOut);
}

TEST_F(PlayClockTest, The1800SecondLogoutRecordOfflineWaitsForTheNetwork) {
  // Goes offline before a frame runs, since a positive answer taken online would be held for 10 s
  // and hide the loss.
  SetReachable(false);
  dm().SetCurrentPlayTime(1800.0);
  Frames(120);
  EXPECT_FALSE(dm().EventData_LogOut);
  SetReachable(true);
  Frames(1);
  ASSERT_TRUE(dm().EventData_LogOut);
  // 120 offline frames added 2 s and the frame that found the network 1/60 s, so 1802.017 is cut
  // to 1802.
  EXPECT_EQ(*dm().EventData_LogOut->Find("CURRENT_PLAY_TIME"), AnalyticsValue{1802});
  dm().EventData_LogOut.reset();
  Frames(120);
  EXPECT_FALSE(dm().EventData_LogOut);
}

TEST_F(PlayClockTest, APositiveAnswerIsHeldFor10SecondsANegativeOneNever) {
  EXPECT_TRUE(dm().IsNetworkConnected());
  SetReachable(false);
  Frames(594);  // 9.9 s
  // Asking within the hold must not extend it: if it did, the check 0.2 s later would still be
  // true.
  EXPECT_TRUE(dm().IsNetworkConnected());
  Frames(12);  // 10.1 s
  EXPECT_FALSE(dm().IsNetworkConnected());
  SetReachable(true);
  EXPECT_TRUE(dm().IsNetworkConnected());  // asked again at once
  SetReachable(false);
  EXPECT_TRUE(dm().IsNetworkConnected());  // a new hold began
}

TEST_F(PlayClockTest, QuittingOnlineSavesRebuildsTheLogoutRecordWaitsTwoSecondsAndQuits) {
  dm().TopScore = 42;
  // One key only, so the size of 8 after the quit proves the record was built anew and not kept.
  AnalyticsMap stale;
  stale.Set("stale", 1);
  dm().EventData_LogOut = stale;  // as if the clock step had built one
  const int saves = Count("save");
  dm().GameQuit();
  EXPECT_EQ(Count("save"), saves + 1);
  EXPECT_EQ(SavedRecord().TopScore, 42);
  ASSERT_TRUE(dm().EventData_LogOut);
  EXPECT_EQ(dm().EventData_LogOut->size(), 8u);
  Frames(114);  // 1.9 s
  EXPECT_FALSE(ctx->device.quitRequested);
  Frames(12);
  EXPECT_TRUE(ctx->device.quitRequested);
}

TEST_F(PlayClockTest, QuittingOfflineSavesAndQuitsWithoutALogoutRecord) {
  SetReachable(false);
  dm().GameQuit();
  EXPECT_EQ(Count("save"), 2);  // the first launch's and the quit's
  EXPECT_FALSE(dm().EventData_LogOut);
  // 126 frames are 2.1 s, past the two-second wait seen in the online quit.
  Frames(126);
  EXPECT_TRUE(ctx->device.quitRequested);
  EXPECT_FALSE(dm().EventData_LogOut);
}

TEST_F(PlayClockTest, AFailedSaveDoesNotStopTheQuit) {
  std::filesystem::remove_all(folder);  // the data folder is gone: the save cannot be written
  dm().GameQuit();
  Frames(126);
  EXPECT_TRUE(ctx->device.quitRequested);
  EXPECT_EQ(ctx->log.ErrorCount(), 1u);
}

TEST(TimeText, RoundingConversionsSaturate) {
  EXPECT_EQ(RoundToInt32(2.5), 2);
  EXPECT_EQ(RoundToInt32(3.5), 4);
  EXPECT_EQ(RoundToInt32(-2.5), -2);
  EXPECT_EQ(RoundToInt32(1e20), INT32_MAX);
  EXPECT_EQ(RoundToInt32(-1e20), INT32_MIN);
  EXPECT_EQ(RoundToInt32(std::nan("")), 0);
  EXPECT_EQ(RoundToInt16(32767.4), 32767);
  EXPECT_EQ(RoundToInt16(40000), 32767);
  EXPECT_EQ(TruncToInt32(59.9), 59);  // the logout record's play time: cut, not rounded
  // Cutting goes toward zero, so -0.5 gives 0 and not -1.
  EXPECT_EQ(TruncToInt32(-0.5), 0);
  EXPECT_EQ(TruncToInt32(1e20), INT32_MAX);
  EXPECT_EQ(TruncToInt32(std::nan("")), 0);
  EXPECT_EQ(HexUpper(0), "0");
  EXPECT_EQ(HexUpper(1000000), "F4240");
  EXPECT_EQ(HexUpper(INT32_MAX), "7FFFFFFF");
  EXPECT_EQ(HexUpper(-1), "FFFFFFFF");
  // The device id's game time after 36 minutes: 2160 s * 1e6 does not fit; it saturates.
  EXPECT_EQ(HexUpper(RoundToInt32(static_cast<double>(2160.0f * 1000000.0f))), "7FFFFFFF");
}

}  // namespace
}  // namespace game::testing
