// The JNI bridge against a real JVM: handles, calls, Java exceptions as errors, runnables that run
// on another Java thread.
#include <gtest/gtest.h>

#include "engine/platform/JniBridge.h"
#include "support/jni/JvmFixture.h"

namespace rebound {
namespace {

// Gives each test a fresh bridge over the JVM that test::Jvm() returns. Handles, pending runnables
// and collected errors therefore start empty, while state inside the JVM carries on from test to
// test.
class JniBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Jvm();
    test::InstallActivity();
    // Called for its side effect: it clears toasts left by an earlier test, since the toast check
    // compares the whole list.
    test::TakeToasts();
    // A Java failure inside a runnable has no C++ caller to throw to, so the bridge hands its text
    // to this callback instead.
    bridge = std::make_unique<JniBridge>(test::Jvm(), [this](const std::string& e) { errors.push_back(e); });
  }
  // Declared before the bridge so that it is destroyed after it: the callback writes here for as
  // long as the bridge lives.
  std::vector<std::string> errors;
  std::unique_ptr<JniBridge> bridge;
};

TEST_F(JniBridgeTest, ReadsStaticFieldsAndCallsMethods) {
  JavaRef player = bridge->FindClass(kAndroidPlayerClass);
  JavaRef activity =
      bridge->GetStaticObjectField(player, kAndroidPlayerActivityField, kAndroidActivitySignature);
  ASSERT_TRUE(activity);
  JavaRef app = bridge->CallObjectMethod(activity, "getApplicationContext", "()Landroid/content/Context;");
  JavaRef name = bridge->CallObjectMethod(app, "toString", "()Ljava/lang/String;");
  // The context's name, read back through the toast stand-in.
  JavaRef toast = bridge->FindClass("android.widget.Toast");
  EXPECT_EQ(bridge->GetStaticIntField(toast, "LENGTH_LONG"), 1);
  const JavaArg args[] = {app, name, int32_t{7}};
  JavaRef t = bridge->CallStaticObjectMethod(
      toast, "makeText", "(Landroid/content/Context;Ljava/lang/CharSequence;I)Landroid/widget/Toast;", args);
  bridge->CallVoidMethod(t, "show", "()V");
  EXPECT_EQ(test::TakeToasts(), std::vector<std::string>{"application|7|application|main"});
  // Each lookup or call that returned an object made a handle that stays live until released, so
  // only releasing all six brings the count to 0.
  for (JavaRef r : {player, activity, app, name, toast, t}) bridge->Release(r);
  EXPECT_EQ(bridge->LiveHandleCount(), 0u);
}

TEST_F(JniBridgeTest, JavaFailuresBecomeErrorsNamingTheCall) {
  struct Case {
    std::function<void()> call;
    std::string wants;
  } cases[] = {
      {[&] { bridge->FindClass("android.widget.NoSuchToast"); }, "ClassNotFoundException"},
      {[&] { bridge->GetStaticIntField(bridge->FindClass("android.widget.Toast"), "LENGTH_MEDIUM"); },
       "NoSuchFieldError"},
      {[&] {
         JavaRef toast = bridge->FindClass("android.widget.Toast");
         // A null argument is passed through and Java itself throws, unlike the null receiver
         // further down, which gives a "null object" error.
         const JavaArg args[] = {JavaRef{}, bridge->NewString("x"), int32_t{0}};
         bridge->CallStaticObjectMethod(
             toast, "makeText", "(Landroid/content/Context;Ljava/lang/CharSequence;I)Landroid/widget/Toast;",
             args);
       },
       "NullPointerException: context"},
      {[&] { bridge->CallVoidMethod(bridge->NewString("s"), "show", "()V"); }, "NoSuchMethodError"},
      {[&] { bridge->CallVoidMethod(JavaRef{}, "show", "()V"); }, "null object"},
      {[&] { bridge->Release(JavaRef{424242}); }, "unknown or released"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error, wanted " << c.wants;
    } catch (const JavaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.wants), std::string::npos) << e.what();
    }
  }
  // The bridge is still usable afterwards: no exception was left pending.
  EXPECT_TRUE(bridge->FindClass("android.widget.Toast"));
}

TEST_F(JniBridgeTest, ARunnableRunsOnceOnTheUiThreadAndItsErrorsAreCaught) {
  JavaRef player = bridge->FindClass(kAndroidPlayerClass);
  JavaRef activity =
      bridge->GetStaticObjectField(player, kAndroidPlayerActivityField, kAndroidActivitySignature);
  int runs = 0;
  JavaRef ok = bridge->NewRunnable([&](JavaBridge& b) {
    ++runs;
    b.FindClass("android.widget.Toast");  // class lookups work from the UI thread too
  });
  JavaRef failing = bridge->NewRunnable([](JavaBridge& b) { b.FindClass("no.such.Class"); });
  // Both runnables count as pending from their creation, before either is posted.
  EXPECT_EQ(bridge->PendingRunnableCount(), 2u);
  for (JavaRef r : {ok, failing, ok}) {
    const JavaArg args[] = {r};
    bridge->CallVoidMethod(activity, "runOnUiThread", "(Ljava/lang/Runnable;)V", args);
  }
  // The bodies and the error callback run on the UI thread, and runs and errors have no lock, so
  // they may be read only after this drain.
  test::DrainUiThread();
  EXPECT_EQ(runs, 1);  // the second run of the same runnable does nothing
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("ClassNotFoundException"), std::string::npos) << errors[0];
  // A runnable that failed is used up just like one that succeeded.
  EXPECT_EQ(bridge->PendingRunnableCount(), 0u);
}

TEST_F(JniBridgeTest, ARunnableOutlivingItsBridgeDoesNothing) {
  JavaRef player = bridge->FindClass(kAndroidPlayerClass);
  JavaRef activity =
      bridge->GetStaticObjectField(player, kAndroidPlayerActivityField, kAndroidActivitySignature);
  bool ran = false;
  JavaRef r = bridge->NewRunnable([&](JavaBridge&) { ran = true; });
  // The hold keeps the runnable queued until the bridge is gone; without it the body could run
  // before reset() and set ran.
  test::HoldUiThread();
  const JavaArg args[] = {r};
  bridge->CallVoidMethod(activity, "runOnUiThread", "(Ljava/lang/Runnable;)V", args);
  bridge.reset();  // Java still holds the runnable in the UI queue
  test::ReleaseUiThread();
  test::DrainUiThread();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace rebound
