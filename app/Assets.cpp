#include "app/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace rebound::app {
namespace {

std::vector<std::filesystem::path> AssetRoots() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path dir = exe.parent_path();
  return {dir, dir.parent_path() / "share" / "rebound"};
}

}  // namespace

std::string AssetsFolder() {
  if (const char* env = std::getenv("REBOUND_ASSETS"); env && *env) return env;
  std::string looked;
  for (const std::filesystem::path& root : AssetRoots()) {
    const std::filesystem::path assets = root / "assets";
    if (std::filesystem::exists(assets / "settings.json")) return assets.string();
    looked += (looked.empty() ? "" : ", ") + assets.string();
  }
  throw std::runtime_error("cannot find the assets folder (looked in " + (looked.empty() ? "none" : looked) +
                           "); set REBOUND_ASSETS to it");
}

std::string GeneratedAssetsFolder() {
  if (const char* env = std::getenv("REBOUND_GENERATED_ASSETS"); env && *env) return env;
  for (const std::filesystem::path& root : AssetRoots())
    if (std::filesystem::is_directory(root / "generated-assets")) return (root / "generated-assets").string();
  return {};
}

}  // namespace rebound::app
