// The desktop backend of the toast service: Android's short toast drawn by the UI toolkit, so it
// shows in the window and in offscreen frames (screenshots, render tests) alike.
//
// Implements: each text shows for kToastShortSeconds of game time as a dark rounded panel with
// white text near the bottom of the canvas, over every other UI tree (Canvas sortingOrder
// kToastSortingOrder); one at a time, later texts queued behind the current one as Android
// queues them. The panel has no TouchArea, so taps reach whatever control lies under it. The
// overlay object ("Toast") survives scene changes; if it is destroyed anyway (the world torn
// down), the next text builds it again and the queue starts empty.
// Not implemented: the long duration, custom views and gravity, the fade in and out, text
// measurement (the panel's width is estimated from the text's length and wraps when too long).
// Hazard: the clock is game time, so a time scale of 0 holds the current toast on screen.
#pragma once
#include <cstddef>
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/services/Toast.h"
#include "engine/services/desktop/TimedNotices.h"

namespace rebound {

class Label;
class RectTransform;
class World;

inline constexpr int kToastSortingOrder = 30000;
// Beyond this many waiting texts a new one is dropped with a warning: a runaway caller would
// otherwise stack up minutes of notices.
inline constexpr size_t kToastQueueLimit = 25;
inline constexpr Color kToastBackground{0.2f, 0.2f, 0.2f, 0.92f};
inline constexpr Color kToastTextColor{1, 1, 1, 1};
inline constexpr float kToastFontSize = 30;
inline constexpr float kToastBottomOffset = 160;  // canvas pixels from the bottom edge to the panel

// The overlay's behaviour: the current text sized into its panel, the texts waiting behind it.
class ToastOverlay : public TimedNotices {
 public:
  ToastOverlay() : TimedNotices("toast", kToastShortSeconds, kToastQueueLimit) {}

 private:
  friend class DesktopToast;
  void Lay(std::string text) override;
  Ref<RectTransform> panel_;
  Ref<Label> label_;
};

class DesktopToast final : public ToastService {
 public:
  explicit DesktopToast(World& world) : world_(world) {}
  void Show(const std::string& text) override;

 private:
  ToastOverlay& Overlay();
  World& world_;  // outlives the calls; the service is never used once its world has ended
  Ref<ToastOverlay> overlay_;
};

}  // namespace rebound
