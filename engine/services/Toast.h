// Short transient notices at the bottom of the screen, as Android's toasts. Show returns at once;
// the notice appears shortly after and goes by itself. A text shown while another is up waits
// behind it: notices never overlap and never cut each other short.
//
// Backends: NullToast (below, the default in every context), DesktopToast (engine/ui, drawn by the
// UI toolkit in the window and in offscreen frames) and ToastRecorder (a test double,
// ToastRecorder.h). On a phone the toasts go through the Java bridge instead (game/ui/ShowToast).
//
// NullToast shows nothing: every text is dropped. It never throws.
#pragma once
#include <string>

namespace rebound {

// Android's LENGTH_SHORT, here in seconds of game time.
inline constexpr double kToastShortSeconds = 2.0;

class ToastService {
 public:
  virtual ~ToastService() = default;
  // Main thread only. Any text, the empty one included (it shows an empty notice).
  virtual void Show(const std::string& text) = 0;
};

class NullToast final : public ToastService {
 public:
  void Show(const std::string&) override {}
};

}  // namespace rebound
