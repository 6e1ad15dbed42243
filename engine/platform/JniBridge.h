// JavaBridge over JNI (jni.h of OpenJDK / the Android NDK), for Android and for tests that start
// a JVM with stand-in classes.
//
// Implements: classes (through the class loader of org.rebound.engine.NativeRunnable, so lookups
// work from any thread, also native ones where JNI's FindClass sees only system classes), static
// object/int fields, object/static/void calls, strings, runnables backed by the engine's Java
// class org.rebound.engine.NativeRunnable (engine/platform/java/), whose native method this
// bridge registers. Not implemented: arrays, fields of instances, other return types.
//
// Threads: every call may run on any thread; threads unknown to the JVM are attached as
// daemons. The handle table takes a lock.
//
// Hazard: NativeRunnable's native method is process-wide (JNI registration is per class), so
// the live bridges are kept in one process-wide registry that the Java side's callback checks;
// a runnable that runs after its bridge is gone does nothing.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/JavaBridge.h"

namespace rebound {

class JniBridge final : public JavaBridge {
 public:
  using ErrorSink = std::function<void(const std::string&)>;
  // `javaVm` is the process's JavaVM*, taken untyped: OpenJDK's jni.h and Android's name the
  // struct behind JavaVM differently (JavaVM_, _JavaVM), and users of this header need no JNI
  // include path. It must outlive the bridge. Must be constructed on a thread whose JNI FindClass sees the
  // app's classes (a Java thread, or JNI_OnLoad on Android). Throws JavaError when the class
  // org.rebound.engine.NativeRunnable cannot be found or its native method not registered.
  // `onError` receives failures inside runnables (default: stderr).
  explicit JniBridge(void* javaVm, ErrorSink onError = {});
  ~JniBridge() override;
  JniBridge(const JniBridge&) = delete;
  JniBridge& operator=(const JniBridge&) = delete;

  JavaRef FindClass(std::string_view name) override;
  JavaRef GetStaticObjectField(JavaRef cls, std::string_view name, std::string_view signature) override;
  int32_t GetStaticIntField(JavaRef cls, std::string_view name) override;
  JavaRef CallObjectMethod(JavaRef obj, std::string_view name, std::string_view signature,
                           std::span<const JavaArg> args = {}) override;
  JavaRef CallStaticObjectMethod(JavaRef cls, std::string_view name, std::string_view signature,
                                 std::span<const JavaArg> args = {}) override;
  void CallVoidMethod(JavaRef obj, std::string_view name, std::string_view signature,
                      std::span<const JavaArg> args = {}) override;
  JavaRef NewString(std::string_view utf8) override;
  JavaRef NewRunnable(std::function<void(JavaBridge&)> body) override;
  void Release(JavaRef ref) override;

  size_t LiveHandleCount() const;       // for tests: handles not yet released
  size_t PendingRunnableCount() const;  // runnables made but not yet run

  struct State;  // public only for the JNI callback in JniBridge.cpp

 private:
  std::unique_ptr<State> s_;
};

}  // namespace rebound
