/*
 * Starts a JVM inside the test process and drives its Java classes through JNI. Callers reach it
 * through Env(), which starts the JVM on first use and then hands out the calling thread's
 * environment. The activity lives in a static Java field: InstallActivity sets it, and the UI
 * thread functions look it up again on each call and do nothing while it is null. Java exceptions
 * found by Check become C++ exceptions.
 */
#include "support/jni/JvmFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rebound::test {
namespace {

// The pending exception is printed and cleared before the throw, because most JNI calls are not
// allowed while one is pending; later calls on this thread can then proceed.
void Check(JNIEnv* env, const char* what) {
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    throw std::runtime_error(std::string("JVM fixture: ") + what);
  }
}

// Returns a local reference that the caller must delete, or null when no activity is installed.
jobject CurrentActivity(JNIEnv* env) {
  jclass player = env->FindClass("org/rebound/engine/ReboundPlayer");
  Check(env, "ReboundPlayer");
  jfieldID f = env->GetStaticFieldID(player, "currentActivity", "Landroid/app/Activity;");
  Check(env, "currentActivity");
  jobject a = env->GetStaticObjectField(player, f);
  env->DeleteLocalRef(player);
  return a;
}

// Real UTF-8 (GetStringUTFChars gives Java's modified UTF-8, which differs for emoji and NUL).
std::string ToUtf8(JNIEnv* env, jstring s) {
  const jsize n = env->GetStringLength(s);
  std::u16string u(static_cast<size_t>(n), u'\0');
  // Copies the UTF-16 units into our own buffer, so there is nothing to release afterwards.
  env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(u.data()));
  std::string out;
  for (size_t i = 0; i < u.size(); ++i) {
    char32_t c = u[i];
    // Characters beyond U+FFFF arrive as two units, and `++i` consumes the second. D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as F0 9F 98 80.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

JavaVM* Jvm() {
  // The static initialiser runs once, even with several threads calling. If it throws, the next
  // call tries again.
  static JavaVM* vm = [] {
    std::string cp = std::string("-Djava.class.path=") + REBOUND_JNI_CLASSPATH;
    // `options` points into `cp`, so both must live until JNI_CreateJavaVM returns. -Xrs reduces
    // the JVM's use of operating system signals.
    JavaVMOption options[] = {{cp.data(), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    // An option the JVM does not know makes the start fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* created = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
      throw std::runtime_error("cannot start the JVM");
    return created;
  }();
  return vm;
}

JNIEnv* Env() {
  JNIEnv* env = nullptr;
  // GetEnv does not attach a thread, it only reports whether it is attached. The thread that
  // created the JVM already is.
  if (Jvm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) != JNI_OK)
    throw std::runtime_error("JVM fixture: thread not attached");
  return env;
}

void InstallActivity(bool present) {
  JNIEnv* env = Env();
  jclass player = env->FindClass("org/rebound/engine/ReboundPlayer");
  Check(env, "ReboundPlayer");
  jfieldID f = env->GetStaticFieldID(player, "currentActivity", "Landroid/app/Activity;");
  Check(env, "currentActivity");
  jobject activity = nullptr;
  if (present) {
    jclass cls = env->FindClass("android/app/Activity");
    Check(env, "Activity");
    activity = env->NewObject(cls, env->GetMethodID(cls, "<init>", "()V"));
    Check(env, "new Activity");
    env->DeleteLocalRef(cls);
  }
  // The static field keeps the activity alive once the local reference is gone; with `present`
  // false this stores null.
  env->SetStaticObjectField(player, f, activity);
  if (activity) env->DeleteLocalRef(activity);
  env->DeleteLocalRef(player);
}

namespace {
void CallActivity(const char* method) {
  JNIEnv* env = Env();
  jobject a = CurrentActivity(env);
  if (!a) return;
  jclass cls = env->GetObjectClass(a);
  env->CallVoidMethod(a, env->GetMethodID(cls, method, "()V"));
  Check(env, method);
  env->DeleteLocalRef(cls);
  env->DeleteLocalRef(a);
}
}  // namespace

void HoldUiThread() { CallActivity("holdUiThread"); }
void ReleaseUiThread() { CallActivity("releaseUiThread"); }

void DrainUiThread() {
  JNIEnv* env = Env();
  jobject a = CurrentActivity(env);
  if (!a) return;
  jclass cls = env->GetObjectClass(a);
  jmethodID m = env->GetMethodID(cls, "drainUiThread", "(J)Z");
  // The argument is variadic, so the cast is needed to pass the 64-bit value that J in the
  // signature stands for.
  env->CallBooleanMethod(a, m, static_cast<jlong>(10000));
  Check(env, "drainUiThread");
  env->DeleteLocalRef(cls);
  env->DeleteLocalRef(a);
}

std::vector<std::string> TakeToasts() {
  JNIEnv* env = Env();
  jclass toast = env->FindClass("android/widget/Toast");
  Check(env, "Toast");
  auto arr = static_cast<jobjectArray>(env->CallStaticObjectMethod(
      toast, env->GetStaticMethodID(toast, "takeShown", "()[Ljava/lang/String;")));
  Check(env, "takeShown");
  std::vector<std::string> out;
  const jsize n = env->GetArrayLength(arr);
  for (jsize i = 0; i < n; ++i) {
    auto s = static_cast<jstring>(env->GetObjectArrayElement(arr, i));
    out.push_back(ToUtf8(env, s));
    // Local references are otherwise kept until native code returns to Java, which a test's own
    // thread does not do, so a long list would pile them up.
    env->DeleteLocalRef(s);
  }
  env->DeleteLocalRef(arr);
  env->DeleteLocalRef(toast);
  return out;
}

}  // namespace rebound::test
