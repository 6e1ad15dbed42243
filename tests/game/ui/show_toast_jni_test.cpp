// The toast chain run for real: the game's ShowToast over the JNI bridge, a JVM, and the
// stand-ins for the player class, the activity and android.widget.Toast.
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/platform/JniBridge.h"
#include "game/ui/ShowToast.h"
#include "support/Session.h"
#include "support/jni/JvmFixture.h"

namespace game {
namespace {

// Sends messages through the ShowToast singleton and a real JNI bridge, then reads back what the
// Java side recorded. The fixture gives each of its tests an activity, an empty toast record, the
// Android platform and a bridge in the context. A test initialises the singleton, sends messages
// and calls Shown(), which drains the UI thread before taking the record. The last test builds its
// own context without a bridge, so it does not use the fixture.
class ShowToastTest : public rebound::testing::EngineTest {
 protected:
  void SetUp() override {
    rebound::test::InstallActivity();
    // The record lives outside the fixture, so whatever an earlier test left in it is taken and
    // dropped here.
    rebound::test::TakeToasts();
    ctx.device.platform = "Android";
    ctx.services.java.bridge = std::make_unique<rebound::JniBridge>(rebound::test::Jvm());
  }
  std::vector<std::string> Shown() {
    // Toasts are shown on the UI thread, so its pending work has to run before the record is read.
    rebound::test::DrainUiThread();
    return rebound::test::TakeToasts();
  }
};

TEST_F(ShowToastTest, AMessageBecomesAShortToastOnTheUiThreadWithTheApplicationContext) {
  ShowToast& toast = ShowToast::Instance();
  toast.OnMessage("before");  // not initialised: dropped
  EXPECT_TRUE(Shown().empty());
  toast.Initialize();
  ASSERT_TRUE(toast.IsInitialized());
  toast.OnMessage("Login Failed !");
  // A record reads text|duration|context|thread, and a duration of 0 is Toast.LENGTH_SHORT.
  EXPECT_EQ(Shown(), std::vector<std::string>{"Login Failed !|0|application|android-ui"});
}

TEST_F(ShowToastTest, TwoMessagesInOneFrameShowInOrderAndAnEmptyOneShowsEmpty) {
  ShowToast& toast = ShowToast::Instance();
  toast.Initialize();
  toast.Initialize();  // a second call changes nothing
  toast.OnMessage("Network Connection Fail !");
  toast.OnMessage("");
  // Holds a two-byte and a four-byte UTF-8 character; the second becomes a surrogate pair in a
  // Java string.
  toast.OnMessage("caf\xc3\xa9 \xf0\x9f\x8e\xae");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Network Connection Fail !|0|application|android-ui",
                                               "|0|application|android-ui",
                                               "caf\xc3\xa9 \xf0\x9f\x8e\xae|0|application|android-ui"}));
}

TEST_F(ShowToastTest, OffAndroidNothingHappensEvenWithABridge) {
  ctx.device.platform = "LinuxPlayer";
  ShowToast& toast = ShowToast::Instance();
  toast.Initialize();
  EXPECT_FALSE(toast.IsInitialized());
  toast.OnMessage("Not Loggied In");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ShowToastTest, NoRunningActivityLeavesItUninitialisedWithAWarning) {
  rebound::test::InstallActivity(false);
  ShowToast& toast = ShowToast::Instance();
  toast.Initialize();
  EXPECT_FALSE(toast.IsInitialized());
  toast.OnMessage("x");
  // One line in all: Initialize logs it, and the OnMessage after it adds none.
  ASSERT_EQ(ctx.log.Captured().size(), 1u);
  EXPECT_NE(ctx.log.Captured()[0].find("no running activity"), std::string::npos);
}

TEST(ShowToastNoBridge, WithoutABridgeEveryMessageIsANoOp) {
  rebound::Context ctx;
  ctx.device.platform = "Android";  // even on Android, without a bridge there is nothing to call
  ShowToast::Instance().Initialize();
  ShowToast::Instance().OnMessage("Banner Loading Failed.");
  EXPECT_FALSE(ShowToast::Instance().IsInitialized());
}

}  // namespace
}  // namespace game
