// The window's place on the desktop, kept between runs in the preference store as "x,y,w,h"
// (screen pixels, the position of the window's inside). A stored value is used only when it reads
// cleanly and a good piece of the window would land on one of the displays there are now: a
// damaged value, or one left by a monitor that is gone, gives the default placement instead.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rebound {

inline constexpr const char* kWindowGeometryKey = "window.geometry";

struct WindowGeometry {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WindowGeometry&) const = default;
};

std::string FormatWindowGeometry(const WindowGeometry& g);
// `displays` are the displays' bounds. nullopt for anything but four integers separated by
// commas, a size outside 160 to 16384 pixels a side, or a window with less than 120 x 80 pixels
// of it on any single display.
std::optional<WindowGeometry> ParseWindowGeometry(std::string_view text,
                                                  const std::vector<WindowGeometry>& displays);

}  // namespace rebound
