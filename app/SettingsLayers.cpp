#include "app/SettingsLayers.h"

#include <stdexcept>
#include <string>

#include "engine/platform/Files.h"

namespace rebound::app {

void LoadSettings(Context& ctx, const AppOptions& o, const Replay* replay, Settings& defaults) {
  constexpr const char* kDefaults = "settings.json";
  const ByteSource* source = ctx.resources.SourceOf(kDefaults);
  const auto text = source ? source->Read(kDefaults, kSettingsFileCap) : std::nullopt;
  if (!text) throw std::runtime_error("the assets hold no settings.json");
  ctx.settings.LoadDefaultsText(*text, source->Where(kDefaults));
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

}  // namespace rebound::app
