// Where the app finds its content: relative to its executable, beside it (the build tree links the
// folders there) or in its data prefix (<prefix>/bin/rebound with <prefix>/share/rebound/...),
// unless the environment names the folders (REBOUND_ASSETS, REBOUND_GENERATED_ASSETS).
#pragma once
#include <string>

namespace rebound::app {

// The folder holding settings.json; throws std::runtime_error naming where it looked.
std::string AssetsFolder();
// Content made at build time (the synthesised sound clips, the fonts); empty when missing.
std::string GeneratedAssetsFolder();

}  // namespace rebound::app
