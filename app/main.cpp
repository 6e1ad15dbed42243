// rebound: command line, backends, the loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/input/Replay.h"
#include "engine/input/Script.h"
#include "engine/platform/Files.h"
#include "engine/platform/FolderLock.h"
#include "engine/render/Renderer.h"
#include "engine/services/desktop/DesktopAnalytics.h"
#include "engine/services/desktop/DesktopPlayGames.h"
#include "engine/services/desktop/DesktopToast.h"
#include "engine/services/desktop/HouseAds.h"
#include "engine/services/net/HttpGeoIp.h"
#include "engine/services/net/HttpSheetConnector.h"
#include "game/GameApp.h"
#include "game/ads/AdsCheck.h"
#include "game/data/Achievements.h"
#include "game/data/SaveFile.h"
#include "game/data/SaveTool.h"
#include "game/gameplay/AutoPlayer.h"

namespace {

using namespace rebound;

// Where the asset folders may live, relative to the executable: beside it (the build tree links
// them there) or in its data prefix (<prefix>/bin/rebound with <prefix>/share/rebound/...).
std::vector<std::filesystem::path> AssetRoots() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path dir = exe.parent_path();
  return {dir, dir.parent_path() / "share" / "rebound"};
}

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

// Content made at build time (the synthesised sound clips, the fonts); empty when missing.
std::string GeneratedAssetsFolder() {
  if (const char* env = std::getenv("REBOUND_GENERATED_ASSETS"); env && *env) return env;
  for (const std::filesystem::path& root : AssetRoots())
    if (std::filesystem::is_directory(root / "generated-assets")) return (root / "generated-assets").string();
  return {};
}

// The build's settings, the user's file, then --set. A replay brings its own instead: of the
// user's file only the secrets are kept (a recording never holds them), and a --set must agree
// with the file.
void LoadSettings(Context& ctx, const app::AppOptions& o, const Replay* replay, Settings& defaults) {
  ctx.settings.LoadDefaults(AssetsFolder() + "/settings.json");
  defaults = ctx.settings;
  ctx.settings.LoadOverrides(DefaultConfigFolder() + "/settings.json");
  if (!replay) {
    for (const std::string& a : o.assignments) ctx.settings.ApplyAssignment(a);
    return;
  }
  const Settings user = ctx.settings;
  ctx.settings = defaults;
  for (const std::string& key : user.Keys())
    if (user.IsSecret(key)) ctx.settings.Set(key, user.Get(key));
  for (const std::string& a : replay->settings) {
    try {
      ctx.settings.ApplyAssignment(a);
    } catch (const std::exception& e) {
      throw std::runtime_error(replay->source + ": " + e.what());
    }
  }
  for (const std::string& a : o.assignments) {
    Settings asked = ctx.settings;
    asked.ApplyAssignment(a);
    const std::string key = a.substr(0, a.find('='));
    if (!asked.IsSecret(key) && asked.Get(key) != ctx.settings.Get(key))
      throw std::runtime_error("--set " + key + " contradicts the replay " + replay->source +
                               ", which plays with " + key + "=" + ctx.settings.Get(key));
    ctx.settings = std::move(asked);
  }
}

// The system language by POSIX precedence: LC_ALL, then LC_MESSAGES, then LANG.
std::string SystemLocale() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "";
}

void Configure(Context& ctx, const app::AppOptions& o, const Replay* replay,
               std::optional<FolderLock>& dataLock) {
  ctx.log.SetEnabled(true);
  if (o.log) ctx.log.ForceOn();
  ctx.resources.AddRoot(AssetsFolder());
  if (const std::string generated = GeneratedAssetsFolder(); !generated.empty())
    ctx.resources.AddRoot(generated);
  else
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
  ctx.prefs.Open(ctx.dataFolder + "/prefs.json");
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

// The script's commands, then the bot, when both are asked for.
struct CombinedInput : InputSource {
  InputSource* window = nullptr;
  InputScript* script = nullptr;
  game::AutoPlayer* bot = nullptr;
  void Feed(Input& in, const Time& t) override {
    if (window) window->Feed(in, t);
    if (script) script->Feed(in, t);
    if (bot) bot->Feed(in, t);
  }
};

// Keeps every Nth frame of a headless run as a numbered PNG (frame-00000.png, frame-00001.png,
// ...): numbered by picture, not by frame, so an image sequence reader finds no gaps. Frames in
// between are not drawn at all, which is what keeps a software renderer's run short.
class FrameWriter : public RenderSystem {
 public:
  FrameWriter(Renderer& screen, std::string folder, uint32_t every)
      : screen_(screen), folder_(std::move(folder)), every_(every) {
    try {
      CreateDirectories(folder_);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("--frames-dir: ") + e.what());
    }
  }
  void Draw() override {
    if (frame_++ % every_ != 0) return;
    screen_.Render();
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05u.png", written_++);
    screen_.SaveScreenshot(folder_ + name);
  }

 private:
  Renderer& screen_;
  std::string folder_;
  uint32_t every_;
  uint64_t frame_ = 0;
  uint32_t written_ = 0;
};

// Draws nothing itself: owns the renderer while the frame writer decides which frames it draws.
struct FramesThenRenderer : RenderSystem {
  std::unique_ptr<Renderer> screen;
  std::unique_ptr<FrameWriter> writer;
  void Draw() override { writer->Draw(); }
};

// --record: the header is written at once, so a path that cannot be written fails before the run.
std::unique_ptr<InputRecorder> StartRecording(Context& ctx, const app::AppOptions& o,
                                              const Settings& defaults, InputSource* source) {
  if (o.record.empty()) return nullptr;
  std::string header = RecordingHeader(ctx.random.seed(), ctx.settings, defaults);
  WriteFileAtomic(o.record, header);
  return std::make_unique<InputRecorder>(ctx, source, std::move(header));
}

void FinishRecording(const app::AppOptions& o, const InputRecorder* recorder) {
  if (recorder) WriteFileAtomic(o.record, recorder->Text());
}

int RunHeadless(Context& ctx, const app::AppOptions& o, const Replay* replay, const Settings& defaults) {
  std::fprintf(stderr, "seed: %u\n", ctx.random.seed());
  InputScript script;
  if (!o.script.empty()) {
    script = InputScript(LoadScript(o.script));
  }
  // On the fixed clock, network answers land by game time (engine/platform/http/Http.h), so a run is
  // the same whatever the servers' delays.
  ctx.mainThread.SetLockstep(true, ctx.settings.GetFloat("network.headlessLatency"));
  std::unique_ptr<Clock> clock;
  if (replay)
    clock = std::make_unique<ReplayClock>(*replay);
  else
    clock = std::make_unique<FixedClock>(o.fps);
  Engine engine(ctx, std::move(clock));
  game::AutoPlayer bot;
  CombinedInput input;
  input.script = &script;
  input.bot = o.autoplay ? &bot : nullptr;
  std::optional<ReplayInput> played;
  if (replay) played.emplace(ctx, *replay);
  const auto recorder = StartRecording(ctx, o, defaults, &input);
  engine.SetInputSource(played     ? static_cast<InputSource*>(&*played)
                        : recorder ? static_cast<InputSource*>(recorder.get())
                                   : &input);
  // Headless sound is the loopback device, mixed by the game clock: deterministic and capturable.
  // Nobody hears a headless run, so the mix is made only when it is captured; the sources keep
  // their playback state on the game clock either way, so the run is the same without it.
  Mixer* mix = nullptr;
  if (!o.audioCapture.empty()) {
    auto audio = OpenMixer(ctx, Mixer::Output::Loopback);
    mix = audio.get();
    mix->SetCapture(true);
    ctx.audio = std::move(audio);
  }
  Renderer* screen = nullptr;
  if (!o.screenshot.empty() || !o.framesDir.empty()) {
    RendererOptions ro;
    ro.offscreen = true;
    auto renderer = OpenRenderer(ctx, ro);
    renderer->SetDrawEachFrame(false);  // only the frames asked for are drawn
    screen = renderer.get();
    if (o.framesDir.empty()) {
      ctx.renderer = std::move(renderer);
    } else {
      auto frames = std::make_unique<FramesThenRenderer>();
      frames->writer = std::make_unique<FrameWriter>(*renderer, o.framesDir, o.framesEvery);
      frames->screen = std::move(renderer);
      ctx.renderer = std::move(frames);
    }
  }
  game::InstallGame(ctx);
  game::StartGame(ctx);
  if (replay)
    engine.RunFrames(replay->frames.size());
  else if (o.frames)
    engine.RunFrames(*o.frames);
  else if (o.seconds)
    engine.RunSeconds(*o.seconds);
  else if (!o.script.empty()) {
    while (!script.finished() && !ctx.device.quitRequested) engine.Frame();
    engine.Frame();  // let the last command's effects land
  } else {
    engine.RunSeconds(10.0);
  }
  if (screen && !o.screenshot.empty()) {
    screen->Render();
    screen->SaveScreenshot(o.screenshot);
  }
  if (mix) WriteWav(o.audioCapture, mix->captured(), Mixer::kSampleRate, 2);
  FinishRecording(o, recorder.get());
  ctx.world.DestroyAll();
  return 0;
}

int RunWindowed(Context& ctx, const app::AppOptions& o, const Settings& defaults) {
  std::fprintf(stderr, "seed: %u\n", ctx.random.seed());
  RendererOptions ro;
  ro.vsync = ctx.device.vSyncCount > 0;
  auto renderer = OpenRenderer(ctx, ro);
  Renderer* window = renderer.get();
  ctx.renderer = std::move(renderer);
  try {
    ctx.audio = OpenMixer(ctx, Mixer::Output::Device);  // silent when no device opens
  } catch (const std::exception& e) {
    ctx.log.Warning(std::string("audio: ") + e.what() + "; playing silent");
  }
  Engine engine(ctx, std::make_unique<RealClock>(static_cast<float>(ctx.device.targetFrameRate)));
  game::AutoPlayer bot;
  CombinedInput input;
  input.window = &window->windowInput();
  input.bot = o.autoplay ? &bot : nullptr;
  // Frame times are recorded with the input: a replay plays this wall clock's steps back exactly.
  const auto recorder = StartRecording(ctx, o, defaults, &input);
  engine.SetInputSource(recorder ? static_cast<InputSource*>(recorder.get()) : &input);
  game::InstallGame(ctx);
  game::StartGame(ctx);
  while (!ctx.device.quitRequested) engine.Frame();
  FinishRecording(o, recorder.get());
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
  if (options.version) {
    std::printf("rebound %s\n", REBOUND_VERSION);
    return 0;
  }
  try {
    std::optional<FolderLock> dataLock;  // outlives the context, which may still write the folder
    Context ctx;
    std::optional<Replay> replay;
    if (!options.replay.empty()) {
      replay = LoadReplay(options.replay);
      if (options.seed && *options.seed != replay->seed)
        throw std::runtime_error("--seed " + std::to_string(*options.seed) + " contradicts the replay " +
                                 options.replay + ", recorded with seed " + std::to_string(replay->seed));
    }
    Settings defaults;
    LoadSettings(ctx, options, replay ? &*replay : nullptr, defaults);
    // The save commands touch nothing but the files they name: no data folder, no preferences.
    if (!options.command.empty() && options.command.front() == "ads")
      return game::RunAdsCommand(options.command);
    if (!options.command.empty()) return game::RunSaveCommand(options.command, ctx.settings);
    // A key of the wrong length would read the player's save as damaged and start a new player:
    // refused before the data folder is made or anything in it is opened.
    game::CheckedSaveKey(ctx.settings.Get("save.aesKey"), ctx.settings.Get("save.aesIV"));
    Configure(ctx, options, replay ? &*replay : nullptr, dataLock);
    InstallDesktopAnalytics(ctx.services.analytics, ctx.dataFolder);
    ctx.services.playGames =
        std::make_unique<DesktopPlayGames>(ctx, game::PlayGamesProject(game::GPGSIds(ctx.settings)));
    ctx.services.sheets = std::make_unique<HttpSheetConnector>(ctx);  // ads.sheet*: the devserver by default
    ctx.services.geoIp = std::make_unique<HttpGeoIp>(ctx);            // ads.geoIpUrl
    InstallDesktopAds(ctx);  // house ads, drawn in the window and in screenshots
    if (!options.headless) return RunWindowed(ctx, options, defaults);
    return RunHeadless(ctx, options, replay ? &*replay : nullptr, defaults);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rebound: %s\n", e.what());
    return 1;
  }
}
