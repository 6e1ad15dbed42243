/*
 * Finds the app's content and returns it as an ordered list of byte sources. OpenAssets prefers
 * the folder named in the environment, then tries places derived from the executable's path, and
 * the first hit wins. A folder goes through Folders, which adds the generated content as a second
 * source if found; an archive is the only source in its list.
 */
#include "app/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/platform/ArchiveSource.h"

namespace rebound::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kArchiveName = "assets.zip";

// For /opt/x/bin/rebound this gives /opt/x/bin, then /opt/x/share/rebound. If the link cannot be
// read the list is empty, leaving only the environment variables.
std::vector<fs::path> AssetRoots() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = exe.parent_path();
  return {dir, dir.parent_path() / "share" / "rebound"};
}

// Content made at build time (the synthesised sound clips, the fonts); empty when missing.
std::string GeneratedAssetsFolder() {
  if (const char* env = std::getenv("REBOUND_GENERATED_ASSETS"); env && *env) return env;
  for (const fs::path& root : AssetRoots())
    if (fs::is_directory(root / "generated-assets")) return (root / "generated-assets").string();
  return {};
}

AssetSources Folders(const std::string& assets) {
  AssetSources found;
  found.sources.push_back(std::make_unique<FolderSource>(assets));
  if (const std::string generated = GeneratedAssetsFolder(); !generated.empty())
    found.sources.push_back(std::make_unique<FolderSource>(generated));
  else
    found.generatedMissing = true;
  return found;
}

}  // namespace

AssetSources OpenAssets() {
  // A folder named here is used without looking for settings.json in it or falling back to the
  // places below.
  if (const char* env = std::getenv("REBOUND_ASSETS"); env && *env) return Folders(env);
  std::string looked;
  for (const fs::path& root : AssetRoots()) {
    const fs::path folder = root / "assets", archive = root / kArchiveName;
    // The file is the test, not the folder: an assets folder without it is passed over for the
    // archive.
    if (fs::exists(folder / "settings.json")) return Folders(folder.string());
    if (fs::exists(archive)) {
      AssetSources found;
      found.sources.push_back(std::make_unique<ArchiveSource>(archive.string()));
      return found;
    }
    looked += (looked.empty() ? "" : ", ") + folder.string() + ", " + archive.string();
  }
  throw std::runtime_error("cannot find the assets (looked in " + (looked.empty() ? "none" : looked) +
                           "); set REBOUND_ASSETS to their folder");
}

}  // namespace rebound::app
