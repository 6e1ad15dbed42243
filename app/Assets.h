// Where the app finds its content, relative to its executable: a build tree links the asset
// folders beside it (assets, generated-assets); an installed tree (<prefix>/bin/rebound) has them
// packed in one archive, <prefix>/share/rebound/assets.zip, as a phone's package has them. The
// environment may name the folders instead (REBOUND_ASSETS, REBOUND_GENERATED_ASSETS).
#pragma once
#include <memory>
#include <vector>

#include "engine/platform/ByteSource.h"

namespace rebound::app {

struct AssetSources {
  std::vector<std::unique_ptr<ByteSource>> sources;  // in the order they are searched
  // Folders without the content made at build time beside them: no sounds, no text.
  bool generatedMissing = false;
};

// Throws std::runtime_error naming where it looked, or the archive and what is wrong with it.
AssetSources OpenAssets();

}  // namespace rebound::app
