// The build's settings with their defaults, as the game starts with them.
#pragma once
#include <string>

#include "engine/platform/Settings.h"

namespace rebound::testing {

inline void LoadShippedSettings(Settings& settings) {
  settings.LoadDefaults(std::string(REBOUND_ASSETS_DIR) + "/settings.json");
}

}  // namespace rebound::testing
