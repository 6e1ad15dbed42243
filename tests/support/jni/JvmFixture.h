// One JVM per test process (a process can start only one), with the engine's Java class and the
// Android stand-ins on its class path. Started on first use, on the calling thread.
#pragma once
#include <jni.h>

#include <string>
#include <vector>

namespace rebound::test {

JavaVM* Jvm();
JNIEnv* Env();  // of the calling thread, which must be attached

// Sets org.rebound.engine.ReboundPlayer.currentActivity to a new stand-in activity (or null).
void InstallActivity(bool present = true);
// Blocks the stand-in UI thread until ReleaseUiThread (posted runnables queue up meanwhile).
void HoldUiThread();
void ReleaseUiThread();
// Waits until the stand-in UI thread has run everything posted so far.
void DrainUiThread();
// The toasts shown so far as "text|duration|context|thread", forgetting them.
std::vector<std::string> TakeToasts();

}  // namespace rebound::test
