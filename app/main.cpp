// rebound: the command line, the context's set-up and the backends in its service slots, then the
// windowed or the headless run (RunLoops.h), or one of the file commands (save, ads check).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Assets.h"
#include "app/ReplayState.h"
#include "app/RunLoops.h"
#include "app/SettingsLayers.h"
#include "engine/core/Context.h"
#include "engine/input/Script.h"
#include "engine/platform/Files.h"
#include "engine/platform/FolderLock.h"
#include "engine/platform/TempFolder.h"
#include "engine/services/desktop/DesktopAnalytics.h"
#include "engine/services/desktop/DesktopPlayGames.h"
#include "engine/services/desktop/DesktopToast.h"
#include "engine/services/desktop/HouseAds.h"
#include "engine/services/net/HttpGeoIp.h"
#include "engine/services/net/HttpSheetConnector.h"
#include "game/ads/AdsCheck.h"
#include "game/data/Achievements.h"
#include "game/data/SaveFile.h"
#include "game/data/SaveTool.h"

namespace {

using namespace rebound;

// The system language by POSIX precedence: LC_ALL, then LC_MESSAGES, then LANG.
std::string SystemLocale() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "";
}

void Configure(Context& ctx, const app::AppOptions& o, const Replay* replay, bool generatedMissing,
               std::optional<FolderLock>& dataLock) {
  ctx.log.SetEnabled(true);
  if (o.log) ctx.log.ForceOn();
  if (generatedMissing)
    ctx.log.Error(
        "generated assets not found beside the executable (no sounds, no text); set "
        "REBOUND_GENERATED_ASSETS to them");
  ctx.device.version = ctx.settings.Get("app.version");
  ctx.device.systemLanguage = LanguageFromLocale(SystemLocale());
  const std::string reach = ctx.settings.Get("network.reachability");
  if (reach == "online")
    ctx.device.reachabilityMode = Device::ReachabilityMode::Online;
  else if (reach == "offline")
    ctx.device.reachabilityMode = Device::ReachabilityMode::Offline;
  else if (reach != "auto")
    throw std::runtime_error("network.reachability must be auto, online or offline");

  ctx.dataFolder = o.dataDir.empty() ? DefaultDataFolder() : o.dataDir;
  CreateDirectories(ctx.dataFolder);
  dataLock.emplace(ctx.dataFolder);  // before the first file in it is read
  ctx.prefs.Open(ctx.dataFolder + "/" + app::kPreferencesFileName);
  if (!ctx.prefs.LoadError().empty()) ctx.log.Warning(ctx.prefs.LoadError());

  const uint32_t seed =
      replay   ? replay->seed
      : o.seed ? *o.seed
               : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  ctx.random.Seed(seed);
  if (!o.trace.empty()) ctx.trace.OpenFile(o.trace);
  if (o.headless)
    ctx.device.urlOpener = [&ctx](const std::string& url) { ctx.log.Info("open link: " + url); };
  else
    ctx.device.urlOpener = [](const std::string& url) { LaunchUrl(url); };
  ctx.services.toast = std::make_unique<DesktopToast>(ctx.world);  // drawn in the window and in screenshots
}

}  // namespace

int main(int argc, char** argv) {
  app::AppOptions options;
  try {
    options = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const app::UsageError& e) {
    std::fprintf(stderr, "rebound: %s\n%s", e.what(), app::UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("rebound %s\n", REBOUND_VERSION);
    return 0;
  }
  try {
    std::optional<TempFolder> replayFolder;  // outlives the lock in it
    std::optional<FolderLock> dataLock;      // outlives the context, which may still write the folder
    Context ctx;
    std::optional<Replay> replay;
    if (!options.replay.empty()) {
      replay = LoadReplay(options.replay);
      if (options.seed && *options.seed != replay->seed)
        throw std::runtime_error("--seed " + std::to_string(*options.seed) + " contradicts the replay " +
                                 options.replay + ", recorded with seed " + std::to_string(replay->seed));
    }
    app::AssetSources assets = app::OpenAssets();
    for (auto& source : assets.sources) ctx.resources.AddSource(std::move(source));
    Settings defaults;
    app::LoadSettings(ctx, options, replay ? &*replay : nullptr, defaults);
    // The file commands (ads check, then the save commands) touch nothing but the files they
    // name: no data folder, no preferences.
    if (!options.command.empty() && options.command.front() == "ads")
      return game::RunAdsCommand(options.command);
    if (!options.command.empty()) return game::RunSaveCommand(options.command, ctx.settings);
    // A key of the wrong length would read the player's save as damaged and start a new player:
    // refused before the data folder is made or anything in it is opened.
    game::CheckedSaveKey(ctx.settings.Get("save.aesKey"), ctx.settings.Get("save.aesIV"));
    if (replay) {
      // Checked whatever the folder, so a damaged file is refused before any folder is touched.
      const auto files = app::ReplayStateFiles(*replay, ctx.settings);
      // A replay never plays on the player's own folder unless told to: a fresh one, seeded
      // with the recording's start, plays the same on any machine and is gone afterwards.
      if (options.dataDir.empty()) {
        replayFolder.emplace("rebound-replay");
        app::SeedDataFolder(replayFolder->string(), files);
        options.dataDir = replayFolder->string();
      }
    }
    Configure(ctx, options, replay ? &*replay : nullptr, assets.generatedMissing, dataLock);
    InstallDesktopAnalytics(ctx.services.analytics, ctx.dataFolder);
    ctx.services.playGames =
        std::make_unique<DesktopPlayGames>(ctx, game::PlayGamesProject(game::GPGSIds(ctx.settings)));
    ctx.services.sheets = std::make_unique<HttpSheetConnector>(ctx);  // ads.sheet*: the devserver by default
    ctx.services.geoIp = std::make_unique<HttpGeoIp>(ctx);            // ads.geoIpUrl
    InstallDesktopAds(ctx);  // house ads, drawn in the window and in screenshots
    if (!options.headless) return app::RunWindowed(ctx, options, defaults);
    return app::RunHeadless(ctx, options, replay ? &*replay : nullptr, defaults);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rebound: %s\n", e.what());
    return 1;
  }
}
