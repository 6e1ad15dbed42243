// rebound: command line, backends, the loop.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/AppOptions.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/input/Script.h"
#include "engine/platform/Files.h"
#include "game/GameApp.h"
#include "game/gameplay/AutoPlayer.h"

namespace {

using namespace rebound;

std::string AssetsFolder() {
  if (const char* env = std::getenv("REBOUND_ASSETS"); env && *env) return env;
  return REBOUND_ASSETS_DIR;
}

void Configure(Context& ctx, const app::AppOptions& o) {
  ctx.log.SetEnabled(true);
  if (o.log) ctx.log.ForceOn();
  const std::string assets = AssetsFolder();
  ctx.settings.LoadDefaults(assets + "/settings.json");
  ctx.settings.LoadOverrides(DefaultConfigFolder() + "/settings.json");
  for (const std::string& a : o.assignments) ctx.settings.ApplyAssignment(a);

  ctx.resources.AddRoot(assets);
  ctx.device.version = ctx.settings.Get("app.version", "0.0.0");
  const char* lang = std::getenv("LANG");
  ctx.device.systemLanguage = LanguageFromLocale(lang ? lang : "");
  const std::string reach = ctx.settings.Get("network.reachability", "auto");
  if (reach == "online") ctx.device.reachabilityMode = Device::ReachabilityMode::Online;
  else if (reach == "offline") ctx.device.reachabilityMode = Device::ReachabilityMode::Offline;
  else if (reach != "auto") throw std::runtime_error("network.reachability must be auto, online or offline");

  ctx.dataFolder = o.dataDir.empty() ? DefaultDataFolder() : o.dataDir;
  CreateDirectories(ctx.dataFolder);
  ctx.prefs.Open(ctx.dataFolder + "/prefs.json");
  if (!ctx.prefs.LoadError().empty()) ctx.log.Warning(ctx.prefs.LoadError());

  const uint32_t seed = o.seed ? *o.seed
                               : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  ctx.random.Seed(seed);
  std::fprintf(stderr, "seed: %u\n", seed);
  if (!o.trace.empty()) ctx.trace.OpenFile(o.trace);
  if (o.headless) ctx.device.urlOpener = [&ctx](const std::string& url) { ctx.log.Info("open link: " + url); };
  else ctx.device.urlOpener = [](const std::string& url) { LaunchUrl(url); };
}

// The script's commands, then the bot, when both are asked for.
struct CombinedInput : InputSource {
  InputScript* script = nullptr;
  game::AutoPlayer* bot = nullptr;
  void Feed(Input& in, const Time& t) override {
    if (script) script->Feed(in, t);
    if (bot) bot->Feed(in, t);
  }
};

int RunHeadless(Context& ctx, const app::AppOptions& o) {
  InputScript script;
  if (!o.script.empty()) {
    const auto text = ReadTextFile(o.script);
    if (!text) throw std::runtime_error("cannot read the script " + o.script);
    script = InputScript(ParseScript(*text, o.script));
  }
  Engine engine(ctx, std::make_unique<FixedClock>(o.fps));
  game::AutoPlayer bot;
  CombinedInput input;
  input.script = &script;
  input.bot = o.autoplay ? &bot : nullptr;
  engine.SetInputSource(&input);
  game::InstallGame(ctx);
  game::StartGame(ctx);
  if (o.frames) engine.RunFrames(*o.frames);
  else if (o.seconds) engine.RunSeconds(*o.seconds);
  else if (!o.script.empty()) {
    while (!script.Finished() && !ctx.device.quitRequested) engine.Frame();
    engine.Frame();  // let the last command's effects land
  } else {
    engine.RunSeconds(10.0);
  }
  ctx.world.DestroyAll();
  return 0;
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
  try {
    Context ctx;
    Configure(ctx, options);
    if (!options.command.empty()) {
      std::fprintf(stderr, "rebound: unknown command %s\n", options.command[0].c_str());
      return 2;
    }
    if (!options.headless) {
      std::fprintf(stderr, "rebound: this build has no window yet; run with --headless\n");
      return 1;
    }
    return RunHeadless(ctx, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rebound: %s\n", e.what());
    return 1;
  }
}
