// Device and app services: screen settings, sleep timeout, vertical sync, frame rate, the build's
// version, platform name and system language, internet reachability, opening a link, quitting.
// Desktop: links go to xdg-open as one argv entry (never through a shell); reachability follows
// the setting "network.reachability" (auto | online | offline), auto meaning "a network
// interface other than loopback is up".
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace rebound {

// The canvas the game is laid out and drawn in: the portrait phone screen it is made for, in
// logical pixels. A window scales it to fit, letterboxed.
inline constexpr int kCanvasWidth = 720;
inline constexpr int kCanvasHeight = 1280;

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2
};

class Device {
 public:
  enum class ReachabilityMode { Auto, Online, Offline };
  static constexpr int kNeverSleep = -1;

  // Screen and frame settings, as the game asks for them. What a desktop window does with each
  // (engine/render/Renderer.h, in every frame it draws):
  //   fullScreen       followed when the game changes it; the player's own change (F11) is
  //                    written back, so it says what the window shows;
  //   vSyncCount       0: each swap goes at once; above 0: it waits for the display's refresh
  //                    (one refresh, whatever the count);
  //   targetFrameRate  with no vertical sync, the window holds each frame to 1/targetFrameRate
  //                    (0 or less: no limit); with it, the display's refresh sets the rate.
  // Kept for the game to read back and applied to nothing on desktop:
  //   screenWidth, screenHeight  the canvas is always kCanvasWidth x kCanvasHeight, and a window
  //                    of any size scales it to fit;
  //   sleepTimeout     a desktop's screen saver keeps its own timeout; while the window is open
  //                    SDL holds it off, which is the game's kNeverSleep.
  // Headless runs have no window (an offscreen canvas at most) and step their own fixed clock:
  // none of these reach them.
  int screenWidth = kCanvasWidth;
  int screenHeight = kCanvasHeight;
  bool fullScreen = false;
  int sleepTimeout = 0;
  int vSyncCount = 1;
  int targetFrameRate = 60;
  void SetResolution(int w, int h, bool full) {
    screenWidth = w;
    screenHeight = h;
    fullScreen = full;
  }

  // The platform name of the phone build. Code that acts differently on Android asks
  // isAndroid() rather than comparing names.
  static constexpr const char* kAndroid = "Android";

  std::string version = "0.0.0";
  std::string platform = "LinuxPlayer";
  std::string systemLanguage = "English";
  bool isAndroid() const { return platform == kAndroid; }

  ReachabilityMode reachabilityMode = ReachabilityMode::Auto;
  NetworkReachability internetReachability() const;

  // Replaced by tests and headless runs; the default launches xdg-open.
  std::function<void(const std::string&)> urlOpener;
  std::vector<std::string> openedUrls;  // every link asked for, in order
  void OpenURL(const std::string& url);

  bool quitRequested = false;
  void Quit() { quitRequested = true; }

  // Why the game stands still: game time, behaviours, tasks and sound all wait, and the frame loop
  // only polls input (engine/core/Engine.h). The window sets the first two from its events:
  //   paused          the window lost the focus; "PAUSED" is shown over the frozen frame;
  //   inBackground    the app was sent to the background (a phone's home key, another app in
  //                   front): nothing is drawn at all, and the GL context may be lost meanwhile.
  // When both have cleared (or the window has seen the app come back), play goes on after a
  // count-down the frame loop runs:
  //   resumeCountdown 3, 2, 1 (shown big over the frame), kResumeCountdownStep seconds of wall
  //                   time each; 0 when none runs.
  bool paused = false;
  bool inBackground = false;
  int resumeCountdown = 0;
  bool halted() const { return paused || inBackground || resumeCountdown > 0; }
  static constexpr int kResumeCountdownFrom = 3;
  static constexpr double kResumeCountdownStep = 0.5;
};

// The language's English name from a POSIX locale: "en_GB.UTF-8" -> "English", "zh_CN" ->
// "ChineseSimplified", "zh_TW" -> "ChineseTraditional"; unknown or empty -> "Unknown".
std::string LanguageFromLocale(const std::string& locale);
// Starts xdg-open with the link as its only argument; false when it cannot be started.
bool LaunchUrl(const std::string& url);

}  // namespace rebound
