// Analytics events with the recording double of both services.
#include "game/data/AnalyticsManager.h"
#include "support/AnalyticsRecorder.h"
#include "tests/game/data/DataFixture.h"

namespace game::testing {
namespace {

using rebound::AnalyticsMap;
using rebound::AnalyticsRecorder;

// Checks which calls the analytics manager makes to the engine's own service and to Flurry, and in
// what order. SetUp puts a recorder in place of the services before it fetches the manager, so
// nothing leaves the process. Calls to both services land in one list, and an index into it
// therefore fixes the order between the services as well as the content. The event records come
// from the data manager, which must build them before they can be passed on.
class AnalyticsManagerTest : public DataTest {
 protected:
  void SetUp() override {
    recorder.InstallInto(ctx->services.analytics);
    am = AnalyticsManager::Instance();
  }
  AnalyticsRecorder recorder;
  AnalyticsManager* am = nullptr;
};

TEST_F(AnalyticsManagerTest, InitializeStartsFlurryOnceWithTheConfiguredKey) {
  // The key is read from the settings during Initialize, so it has to be set first.
  ctx->settings.Set("ConstantsKeys.Flurry_AndroidApiKey", "ABCDEFGHIJ0123456789");
  EXPECT_FALSE(am->IsInitialized());
  am->Initialize();
  am->Initialize();
  ASSERT_EQ(recorder.calls.size(), 1u);
  const auto& start = recorder.calls[0].start;
  EXPECT_EQ(start.apiKey, "ABCDEFGHIJ0123456789");
  EXPECT_TRUE(start.crashReporting);
  EXPECT_TRUE(start.logEnabled);
  EXPECT_EQ(start.logLevel, rebound::FlurryClient::LogLevel::Verbose);
  EXPECT_EQ(am->FLURRY_API_KEY, "ABCDEFGHIJ0123456789");
  EXPECT_TRUE(am->IsInitialized());
}

TEST_F(AnalyticsManagerTest, TheLogoutRecordGoesToTheEngineServiceThenToFlurryAsText) {
  dm().TotalGamePlayCnt = 50;
  dm().SetCurrentPlayTime(59.9);
  // Fills EventData_LogOut, which the next line dereferences.
  dm().EventLog_LogOut();
  am->EventLog_LoggedOut(*dm().EventData_LogOut);  // not initialised: sending does not check
  ASSERT_EQ(recorder.calls.size(), 2u);
  const auto& engine = recorder.calls[0];
  EXPECT_EQ(engine.service, "analytics");
  EXPECT_EQ(engine.op, "customEvent");
  EXPECT_EQ(engine.text, "LogOut");
  EXPECT_EQ(engine.data, *dm().EventData_LogOut);  // unchanged, numbers still numbers
  const auto& flurry = recorder.calls[1];
  EXPECT_EQ(flurry.op, "logEvent");
  EXPECT_EQ(flurry.text, "LogOut");
  ASSERT_EQ(flurry.params.size(), 8u);
  // Flurry receives text only, and the seconds are cut, not rounded: 59.9 becomes 59. The fixed
  // index also pins the order of the entries.
  EXPECT_EQ(flurry.params[2], (std::pair<std::string, std::string>{"CURRENT_PLAY_TIME", "59"}));
  EXPECT_EQ(flurry.params[6], (std::pair<std::string, std::string>{"PLAYER_LEVEL", "3"}));
  EXPECT_EQ(flurry.params[0].first, "DEVICE_ID");
  EXPECT_EQ(flurry.params[0].second, dm().DeviceID);
}

TEST_F(AnalyticsManagerTest, EachEventHasItsName) {
  AnalyticsMap m;
  m.Set("k", std::string("v"));
  // An entry without a value is not dropped on the way to Flurry; it is sent as an empty string
  // under its key.
  m.Set("missing", {});
  am->EventLog_LoggedIn(m);
  am->EventLog_BuyItem(m);
  am->EventLog_LoggedOut(m);
  std::vector<std::string> names;
  for (const auto& c : recorder.calls) names.push_back(c.service + ":" + c.text);
  EXPECT_EQ(names, (std::vector<std::string>{"analytics:LogIn", "flurry:LogIn", "analytics:BuyItem",
                                             "flurry:BuyItem", "analytics:LogOut", "flurry:LogOut"}));
  EXPECT_EQ(recorder.calls[1].params[1], (std::pair<std::string, std::string>{"missing", ""}));
}

TEST_F(AnalyticsManagerTest, AnEmptyOrMissingMapSendsNothingAndWarns) {
  am->EventLog_LoggedIn(AnalyticsMap{});
  // A null map takes the same way out as an empty one, so the two calls give two warnings.
  am->EventLog_BuyItem(nullptr);
  EXPECT_TRUE(recorder.calls.empty());
  const auto& lines = ctx->log.Captured();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "warning:  dataDic is Null !!"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " >>>>  EventLog_LoggedIn :: 0"), 1);
}

TEST_F(AnalyticsManagerTest, UserInfoNeedsAUserIdEntry) {
  dm().EventLog_LogOut();
  dm().EventLog_Login();
  // The records hold "USER_ID", not "user_id": an error before anything is sent.
  EXPECT_THROW(am->EventLog_UserInfo(*dm().EventData_LogOut), std::invalid_argument);
  EXPECT_THROW(am->EventLog_UserInfo(*dm().EventData_LogIn), std::invalid_argument);
  EXPECT_TRUE(recorder.calls.empty());

  AnalyticsMap m;
  m.Set("user_id", 1234);
  am->EventLog_UserInfo(m);
  // The map holds user_id alone, so 24, female and the location call do not depend on further
  // entries. The integer id arrives as the text 1234.
  ASSERT_EQ(recorder.calls.size(), 4u);
  EXPECT_EQ(recorder.calls[0].op, "setUserId");
  EXPECT_EQ(recorder.calls[0].text, "1234");
  EXPECT_EQ(recorder.calls[1].number, 24);
  EXPECT_EQ(recorder.calls[2].text, "female");
  EXPECT_EQ(recorder.calls[3].op, "setReportLocation");
  EXPECT_EQ(recorder.calls[3].number, 1);
}

}  // namespace
}  // namespace game::testing
