// Short Android toasts. A plain manager (ShowToast::Instance()). On Android the Java calls go
// through the engine's JavaBridge (ctx.services.java) and the toast is built and shown on
// Android's UI thread through the activity's runOnUiThread; without a bridge it stays
// uninitialised and every message is dropped. On any other platform it stays uninitialised too,
// and every message goes to the context's toast service (ctx.services.toast), which on desktop
// draws it in the window.
#pragma once
#include <string>

#include "engine/platform/JavaBridge.h"

namespace rebound {
class Context;
}

namespace game {

class ShowToast {
 public:
  explicit ShowToast(rebound::Context& ctx) : ctx_(ctx) {}
  static ShowToast& Instance();  // the context's single instance (`_instance`)

  bool IsInitialized() const { return _isInitialized; }
  // Takes the player class, the running activity and its application context, once.
  // A failure on the Java side is logged and leaves the toast uninitialised.
  void Initialize();
  // Returns at once; the toast shows shortly after. Never fails.
  void OnMessage(const std::string& message);

  // Handles into the context's bridge, kept for the life of the process (the bridge releases
  // them when it goes).
  rebound::JavaRef currentActivity;
  rebound::JavaRef playerClass;
  rebound::JavaRef context;

 private:
  rebound::JavaBridge* Bridge() const;
  rebound::Context& ctx_;
  bool _isInitialized = false;
};

}  // namespace game
