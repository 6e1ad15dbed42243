// The bridge to the Android runtime's Java classes (the toast, activity, application
// context, UI thread), as an interface so that game code never sees jni.h.
//
// Backends: JniBridge (JniBridge.h) over a running JVM: Android's, or one that a test starts
// with stand-in classes. There is no desktop backend: off Android the context holds no bridge
// and the callers (ShowToast) do nothing.
//
// Handles: a JavaRef names one Java object or class held by the bridge (a JNI global reference);
// 0 is null. It stays valid until Release, also across threads. A released or unknown handle is a
// JavaError, never a crash. Every Java exception thrown by a call becomes a JavaError whose text
// names the call and the exception.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace rebound {

struct JavaError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct JavaRef {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(JavaRef, JavaRef) = default;
};

// One argument of a Java call: an object (JavaRef{} passes null), an int, a long or a boolean.
using JavaArg = std::variant<JavaRef, int32_t, int64_t, bool>;

// The engine's Android player class and the static field that holds the running activity.
inline constexpr std::string_view kAndroidPlayerClass = "org.rebound.engine.ReboundPlayer";
inline constexpr std::string_view kAndroidPlayerActivityField = "currentActivity";
inline constexpr std::string_view kAndroidActivitySignature = "Landroid/app/Activity;";

class JavaBridge {
 public:
  virtual ~JavaBridge() = default;

  // `name` is dotted ("android.widget.Toast"); the class is initialised.
  virtual JavaRef FindClass(std::string_view name) = 0;
  // `signature` is the JNI type signature ("Landroid/app/Activity;").
  virtual JavaRef GetStaticObjectField(JavaRef cls, std::string_view name, std::string_view signature) = 0;
  virtual int32_t GetStaticIntField(JavaRef cls, std::string_view name) = 0;
  // `signature` is the JNI method signature ("()Landroid/content/Context;"). A null result is
  // JavaRef{}.
  virtual JavaRef CallObjectMethod(JavaRef obj, std::string_view name, std::string_view signature,
                                   std::span<const JavaArg> args = {}) = 0;
  virtual JavaRef CallStaticObjectMethod(JavaRef cls, std::string_view name, std::string_view signature,
                                         std::span<const JavaArg> args = {}) = 0;
  virtual void CallVoidMethod(JavaRef obj, std::string_view name, std::string_view signature,
                              std::span<const JavaArg> args = {}) = 0;
  // A java.lang.String from UTF-8 text (ill-formed bytes become U+FFFD).
  virtual JavaRef NewString(std::string_view utf8) = 0;
  // A java.lang.Runnable whose run() calls `body` once, on whatever thread Java runs it, with
  // this bridge. Exceptions from `body` are caught and logged to stderr at the Java boundary.
  virtual JavaRef NewRunnable(std::function<void(JavaBridge&)> body) = 0;
  virtual void Release(JavaRef ref) = 0;
};

// The context's Java bridge, as ctx.services.java: empty off Android (and in
// every test that does not start a JVM).
struct JavaBridgeService {
  std::unique_ptr<JavaBridge> bridge;
};

// Releases a handle at the end of a scope.
class ScopedJavaRef {
 public:
  ScopedJavaRef(JavaBridge& bridge, JavaRef ref) : bridge_(bridge), ref_(ref) {}
  ScopedJavaRef(const ScopedJavaRef&) = delete;
  ScopedJavaRef& operator=(const ScopedJavaRef&) = delete;
  ~ScopedJavaRef() {
    if (ref_) {
      try {
        bridge_.Release(ref_);
      } catch (...) {  // a destructor must not throw; the handle is gone either way
      }
    }
  }
  JavaRef get() const { return ref_; }
  operator JavaRef() const { return ref_; }

 private:
  JavaBridge& bridge_;
  JavaRef ref_;
};

}  // namespace rebound
