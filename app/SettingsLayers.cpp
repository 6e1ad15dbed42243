/*
 * Builds the settings in layers, later ones replacing earlier: the build's settings.json, the
 * user's override file, then --set. With a replay, the keys that shape play go back to the build's
 * values and then take the replay's, and --set may only repeat them.
 */
#include "app/SettingsLayers.h"

#include <stdexcept>
#include <string>

#include "engine/base/QuoteInput.h"
#include "engine/platform/Files.h"

namespace rebound::app {

namespace {
// Cuts at the first '=', so "a=b=c" gives "a"; without one the whole text is the key.
std::string KeyOf(const std::string& assignment) { return assignment.substr(0, assignment.find('=')); }
}  // namespace

void LoadSettings(Context& ctx, const AppOptions& o, const Replay* replay, Settings& defaults) {
  constexpr const char* kDefaults = "settings.json";
  const ByteSource* source = ctx.resources.SourceOf(kDefaults);
  const auto text = source ? source->Read(kDefaults, kSettingsFileCap) : std::nullopt;
  if (!text) throw std::runtime_error("the assets hold no settings.json");
  ctx.settings.LoadDefaultsText(*text, source->Where(kDefaults));
  // Copied before the overrides load, so that it holds the build's values alone; the replay branch
  // resets keys from it.
  defaults = ctx.settings;
  ctx.settings.LoadOverrides(DefaultConfigFolder() + "/settings.json");
  if (!replay) {
    for (const std::string& a : o.assignments) ctx.settings.ApplyAssignment(a);
    return;
  }
  // What shapes play is the replay's alone: the user's values of those keys give way to the
  // build's and then the file's. The rest (secrets, ids, addresses) stays this machine's.
  for (const std::string& key : ctx.settings.Keys())
    if (ctx.settings.IsReplayable(key)) ctx.settings.Set(key, defaults.Get(key));
  for (size_t i = 0; i < replay->settings.size(); ++i) {
    const std::string& a = replay->settings[i];
    const std::string at = replay->source + ":" + std::to_string(replay->settingLines[i]) + ": ";
    const std::string key = KeyOf(a);
    // A key the settings do not have passes this test and is left to ApplyAssignment.
    if (ctx.settings.Has(key) && !ctx.settings.IsReplayable(key))
      throw std::runtime_error(
          at + "a replay may not set " + QuoteInput(key) +
          ": it sets only the settings that shape play (\"replayable\" in settings.json)");
    try {
      ctx.settings.ApplyAssignment(a);
    } catch (const std::exception& e) {
      throw std::runtime_error(at + e.what());
    }
  }
  for (const std::string& a : o.assignments) {
    // Applied to a copy first, so the value asked for can be compared with the replay's. If the
    // replay plays with k=1, "--set k=1" passes and "--set k=2" throws; keys that are not
    // replayable change freely.
    Settings asked = ctx.settings;
    asked.ApplyAssignment(a);
    const std::string key = KeyOf(a);
    if (asked.IsReplayable(key) && asked.Get(key) != ctx.settings.Get(key))
      throw std::runtime_error("--set " + key + " contradicts the replay " + replay->source +
                               ", which plays with " + key + "=" + ctx.settings.Get(key));
    ctx.settings = std::move(asked);
  }
}

}  // namespace rebound::app
