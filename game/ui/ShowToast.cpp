/*
 * Shows a short text to the player, through Java calls on Android and through the context's toast
 * service elsewhere. On Android, Initialize must have succeeded first: it fills the class,
 * activity and context handles, and OnMessage posts its work with them. Both ask Bridge() for the
 * bridge on each call, and a JavaError caught in either ends as a logged warning.
 */
#include "game/ui/ShowToast.h"

#include "engine/core/Context.h"
#include "game/core/Singleton.h"

namespace game {

using rebound::JavaArg;
using rebound::JavaBridge;
using rebound::JavaRef;
using rebound::ScopedJavaRef;

ShowToast& ShowToast::Instance() { return Singleton::Plain<ShowToast>(); }

JavaBridge* ShowToast::Bridge() const {
  return ctx_.device.isAndroid() ? ctx_.services.java.bridge.get() : nullptr;
}

void ShowToast::Initialize() {
  // After a success further calls do nothing; after a failure the flag is still false, so a later
  // call tries again from the start.
  if (_isInitialized) return;
  JavaBridge* bridge = Bridge();
  if (!bridge) return;
  try {
    playerClass = bridge->FindClass(rebound::kAndroidPlayerClass);
    currentActivity = bridge->GetStaticObjectField(playerClass, rebound::kAndroidPlayerActivityField,
                                                   rebound::kAndroidActivitySignature);
    if (!currentActivity) throw rebound::JavaError("the player class holds no running activity");
    context =
        bridge->CallObjectMethod(currentActivity, "getApplicationContext", "()Landroid/content/Context;");
    if (!context) throw rebound::JavaError("the activity has no application context");
    _isInitialized = true;
  } catch (const rebound::JavaError& e) {
    ctx_.log.Warning(std::string("ShowToast: not initialised: ") + e.what());
    // The failure may have come after some handles were taken, so all three are released and
    // cleared. Each release has its own try, so one that throws does not keep the rest from being
    // cleared.
    for (JavaRef* r : {&context, &currentActivity, &playerClass}) {
      try {
        bridge->Release(*r);
      } catch (const rebound::JavaError&) {
      }
      *r = {};
    }
  }
}

void ShowToast::OnMessage(const std::string& message) {
  ctx_.trace.Emit("toast").Str("text", message);  // traced also where no toast can show
  if (!ctx_.device.isAndroid()) {
    ctx_.services.toast->Show(message);
    return;
  }
  if (!_isInitialized) return;
  JavaBridge* bridge = Bridge();
  if (!bridge) return;
  try {
    // The runnable reads only the message and the application context, both fixed here.
    const JavaRef appContext = context;
    const std::string text = message;
    // Runs later on the UI thread, when this call may have returned, so it captures copies and
    // uses the bridge handed to it.
    ScopedJavaRef runnable(*bridge, bridge->NewRunnable([appContext, text](JavaBridge& b) {
      ScopedJavaRef toastClass(b, b.FindClass("android.widget.Toast"));
      ScopedJavaRef str(b, b.NewString(text));
      const int32_t duration = b.GetStaticIntField(toastClass, "LENGTH_SHORT");
      const JavaArg args[] = {appContext, str.get(), duration};
      ScopedJavaRef toast(
          b, b.CallStaticObjectMethod(
                 toastClass, "makeText",
                 "(Landroid/content/Context;Ljava/lang/CharSequence;I)Landroid/widget/Toast;", args));
      b.CallVoidMethod(toast, "show", "()V");
    }));
    const JavaArg post[] = {runnable.get()};
    bridge->CallVoidMethod(currentActivity, "runOnUiThread", "(Ljava/lang/Runnable;)V", post);
  } catch (const rebound::JavaError& e) {
    ctx_.log.Warning(std::string("ShowToast: ") + e.what());
  }
}

}  // namespace game
